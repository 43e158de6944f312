#include "recording/recording_worker.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDateTime>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <random>

#include "platform/date_time_text.h"
#include "recording/format/block_codec.h"
#include "recording/frame_recorder.h"
#include "recording/recorder_pacing.h"

namespace recording {

namespace {

// A hidden name beside the target that no recording is looked for under, e.g.
// "/r/录象.exe" -> "/r/.录象.exe.3f9c1a2b.part". Created exclusively: never an existing file.
int createTemporaryBeside(const std::string& target, std::string& temporary_path) {
    const std::size_t slash = target.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
        temporary_path = folder + "." + name + "." + suffix + ".part";
        const int fd =
            ::open(temporary_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0777);
        if (fd >= 0) {
            ::close(fd);
            return 0;
        }
        if (errno != EEXIST) break;
    }
    const int error = errno;
    temporary_path.clear();
    return error;
}

}  // namespace

RecordingWorker::RecordingWorker(RecordingJob job)
    : job_(std::move(job)), writer_(std::make_unique<format::RecordingFileWriter>()) {
    result_.path = job_.path;
}

// The temporary file is gone once it has been renamed; one still here was never completed.
RecordingWorker::~RecordingWorker() {
    removeTemporaryFile();
}

bool RecordingWorker::createFile() {
    if (const int error = createTemporaryBeside(job_.path, temporary_path_); error != 0) {
        fail(RecordingOutcome::kCannotCreate, error);
        return false;
    }
    if (!writer_->open(temporary_path_, job_.player)) {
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
    if (::rename(temporary_path_.c_str(), job_.path.c_str()) != 0) {
        write_error_ = errno;
        return false;
    }
    temporary_path_.clear();
    return true;
}

void RecordingWorker::fail(RecordingOutcome outcome, int error_number) {
    result_.outcome = outcome;
    result_.error_number = error_number;
    removeTemporaryFile();
}

void RecordingWorker::removeTemporaryFile() {
    writer_.reset();  // closes the file
    if (!temporary_path_.empty()) ::unlink(temporary_path_.c_str());
    temporary_path_.clear();
}

}  // namespace recording
