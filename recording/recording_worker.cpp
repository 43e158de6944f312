#include "recording/recording_worker.h"

#include <unistd.h>

#include <QDateTime>
#include <cerrno>
#include <cstdio>
#include <exception>

#include "platform/date_time_text.h"
#include "platform/screen_source.h"
#include "recording/format/block_codec.h"
#include "recording/frame_recorder.h"
#include "recording/part_files.h"
#include "recording/recorder_pacing.h"

namespace recording {

RecordingWorker::RecordingWorker(RecordingJob job)
    : job_(std::move(job)), writer_(std::make_unique<format::RecordingFileWriter>()) {
    result_.path = job_.path;
    result_.chosen_path = job_.path;
}

// The temporary file is gone once it has been renamed; one still here was never completed.
RecordingWorker::~RecordingWorker() {
    removeTemporaryFile();
}

bool RecordingWorker::createFile() {
    part_ = createPartFileBeside(job_.path);
    if (part_.fd < 0) {
        fail(RecordingOutcome::kCannotCreate, part_.error);
        return false;
    }
    // Written through the descriptor of the exclusive create, never reopened by name.
    if (!writer_->start(part_.fd, job_.player)) {
        fail(RecordingOutcome::kCannotCreate, writer_->errorNumber());
        return false;
    }
    return true;
}

void RecordingWorker::flushBlock(platform::ByteView closed_records) {
    if (write_failed_) return;
    if (!writer_->writeBlock(format::compressBlock(closed_records))) {
        write_failed_ = true;
        write_error_ = writer_->errorNumber();
    }
}

void RecordingWorker::run(const std::function<void()>& on_finishing) {
    if (!writer_ || !writer_->isOpen()) return;  // createFile failed or was not called
    bool finishing = false;
    const auto announceFinishing = [&] {
        if (!finishing && on_finishing) on_finishing();
        finishing = true;
    };
    try {
        FrameRecorder frames(job_.width_px, job_.height_px, job_.frame_buffer_bytes,
                             [this](platform::ByteView records) { flushBlock(records); });
        RecordingOutcome outcome = RecordingOutcome::kFinished;
        while (!job_.stop->requested() && !write_failed_) {
            if (frames.pass(*job_.screen, *job_.pacing) == PassResult::kScreenSizeChanged) {
                outcome = RecordingOutcome::kScreenSizeChanged;
                break;
            }
            if (write_failed_) break;
            // The desktop stopped sharing the screen: nothing new will come, and the file
            // holds everything until now.
            if (job_.screen->recordingStreamEnded()) {
                outcome = RecordingOutcome::kScreenStreamEnded;
                break;
            }
            job_.pacing->waitBetweenPasses(kWaitBetweenPasses_ms, *job_.stop);
        }
        announceFinishing();
        result_.frame_count = frames.frameCount();
        if (write_failed_ || !finishFile(frames)) {
            fail(RecordingOutcome::kWriteFailed, write_error_);
            return;
        }
        result_.outcome = outcome;
    } catch (const std::exception&) {
        // Out of memory in the compressor or the buffers: the recording cannot be completed.
        announceFinishing();
        fail(RecordingOutcome::kWriteFailed, ENOMEM);
    }
}

bool RecordingWorker::finishFile(FrameRecorder& frames) {
    frames.flushClosedRecords();
    if (write_failed_) return false;
    format::RecordingTrailer trailer;
    trailer.frame_count = frames.frameCount();
    trailer.finishing_time = platform::toOleDate(QDateTime::currentDateTime());
    const platform::ByteView snapshot = frames.lastSnapshot();
    std::copy_n(snapshot.begin(), format::kScreenHeaderSize, trailer.screen_header.begin());
    if (!writer_->finish(trailer)) {
        write_error_ = writer_->errorNumber();
        return false;
    }
    return nameCompleteFile();
}

// The file is complete: from here on it is never removed.
bool RecordingWorker::nameCompleteFile() {
    // Someone with write access to the folder has put something else under the part name:
    // that is not given the chosen name, and it is not ours to remove.
    if (!namesPartFile(part_)) {
        part_.path.clear();
        write_error_ = ENOENT;
        return false;
    }
    const std::string part_path = part_.path;
    part_.path.clear();
    if (::rename(part_path.c_str(), job_.path.c_str()) == 0) return true;
    result_.rename_error = errno;
    std::string free_path;
    if (moveToFreeName(part_path, job_.path, free_path) == 0)
        result_.path = free_path;
    else
        result_.path = part_path;  // the folder takes no name at all: it stays where it is
    return true;
}

void RecordingWorker::fail(RecordingOutcome outcome, int error_number) {
    result_.outcome = outcome;
    result_.error_number = error_number;
    removeTemporaryFile();
}

void RecordingWorker::removeTemporaryFile() {
    writer_.reset();  // closes the file
    if (namesPartFile(part_)) ::unlink(part_.path.c_str());
    part_.path.clear();
}

}  // namespace recording
