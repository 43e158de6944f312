#include "recording/recording_worker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <cerrno>
#include <cstdio>
#include <exception>

#include "platform/bmp.h"
#include "platform/date_time_text.h"
#include "recording/format/block_codec.h"
#include "recording/format/recording_reader.h"
#include "recording/frame_recorder.h"
#include "recording/part_files.h"
#include "recording/recorder_pacing.h"

namespace recording {

namespace {

std::int32_t recordsIn(platform::ByteView records, std::size_t canvas_bytes) {
    format::RecordCursor cursor(records, canvas_bytes);
    format::RecordView record;
    std::int32_t count = 0;
    while (cursor.next(record) == format::Step::kRecord) ++count;
    return count;
}

}  // namespace

std::optional<FileIdentity> identityOf(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino};
}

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
    part_ = createPartFileBeside(job_.path, job_.width_px, job_.height_px);
    if (part_.fd < 0) {
        fail(RecordingOutcome::kCannotCreate, part_.error);
        return false;
    }
    // The lock belongs to the open file, which this descriptor keeps open after the writer
    // has closed its own, until the file has its name. Without it the file is renamed
    // unlocked, as on a file system without locks.
    lock_fd_ = ::fcntl(part_.fd, F_DUPFD_CLOEXEC, 0);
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
        return;
    }
    const std::size_t canvas_bytes = format::layoutFor(job_.width_px, job_.height_px).canvas_bytes;
    frames_after_block_.push_back(frames_after_block_.back() +
                                  recordsIn(closed_records, canvas_bytes));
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
            if (!keepWholeBlocks()) fail(RecordingOutcome::kWriteFailed, write_error_);
            return;
        }
        result_.outcome = outcome;
    } catch (const std::exception&) {
        // Out of memory in the compressor or the buffers: what was written whole is kept.
        announceFinishing();
        write_error_ = ENOMEM;
        if (!keepWholeBlocks()) fail(RecordingOutcome::kWriteFailed, ENOMEM);
    }
}

// After a failed write: the file ends after its last whole block, or after fewer when even
// the trailer does not fit there (a size limit just above that block's end).
bool RecordingWorker::keepWholeBlocks() {
    if (!writer_ || !writer_->isOpen() || part_.path.empty()) return false;
    if (write_error_ == 0) write_error_ = writer_->errorNumber();
    format::RecordingTrailer trailer;
    trailer.finishing_time = platform::toOleDate(QDateTime::currentDateTime());
    platform::bmp::writeHeader(trailer.screen_header.data(), job_.width_px, job_.height_px);
    // Without a whole block nothing was recorded that could be kept.
    for (std::size_t kept = writer_->wholeBlocks(); kept > 0; --kept) {
        trailer.frame_count = frames_after_block_[kept];
        if (writer_->finishAfterBlocks(kept, trailer)) {
            result_.frame_count = trailer.frame_count;
            if (!nameCompleteFile()) return false;
            result_.outcome = RecordingOutcome::kCutShort;
            result_.error_number = write_error_;
            return true;
        }
    }
    return false;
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
    const int error = giveChosenName(part_path);
    if (error != 0) {
        result_.rename_error = error;
        std::string free_path;
        if (moveToFreeName(part_path, job_.path, free_path) == 0)
            result_.path = free_path;
        else
            result_.path = part_path;  // the folder takes no name at all: it stays where it is
    }
    // Named: the lock may go now.
    if (lock_fd_ >= 0) ::close(lock_fd_);
    lock_fd_ = -1;
    return true;
}

// The chosen name, replacing only the file the user agreed to replace. 0 or the errno
// (EEXIST: another file has the name).
int RecordingWorker::giveChosenName(const std::string& part_path) {
    const std::optional<FileIdentity> present = identityOf(job_.path);
    if (present && present == job_.agreed_replacement)
        return ::rename(part_path.c_str(), job_.path.c_str()) == 0 ? 0 : errno;
    return renameNoReplace(part_path, job_.path);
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
    if (lock_fd_ >= 0) ::close(lock_fd_);
    lock_fd_ = -1;
}

}  // namespace recording
