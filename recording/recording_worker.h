// The recording worker: runs the passes of one recording on its own thread until it is told
// to stop, then writes the last block, the trailer and the archive. The file is written
// under a hidden, locked part name beside the chosen one (part_files.h) and renamed when it
// is complete, so a recording that fails leaves no half file that looks like a recording
// (and a recording that replaces an existing file keeps that file until the new one is
// whole). It replaces only the file the user agreed to replace; any other file under the
// chosen name (another instance's recording, say) stays, and the recording takes a free name.
// The file keeps its lock until it has its name. A failed write (a full disk, a size limit)
// keeps what was written whole: the file is cut back to its last whole block and completed.
// A complete recording is never removed: when the chosen name cannot be given to it, it gets
// a free name beside it, or stays under its part name, and the result says where.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "recording/format/recording_writer.h"
#include "recording/part_files.h"

namespace platform {
class ScreenSource;
}

namespace recording {

class FrameRecorder;
class RecorderPacing;
class StopSignal;

inline constexpr int kWaitBetweenPasses_ms = 500;

// Which file a name stood for: a file replaced by another under the same name since is not it.
struct FileIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The file that has path now (not following a link), if any.
std::optional<FileIdentity> identityOf(const std::string& path);

struct RecordingJob {
    std::string path;  // the file chosen by the user
    // The file at path that the user agreed to replace; none: no file is replaced.
    std::optional<FileIdentity> agreed_replacement;
    platform::ByteView player;
    platform::ScreenSource* screen = nullptr;
    RecorderPacing* pacing = nullptr;
    StopSignal* stop = nullptr;
    std::int32_t width_px = 0;  // the screen when the recording starts
    std::int32_t height_px = 0;
    // Frame buffer size; never less than the screen's largest record needs. None: the usual
    // size for the screen, frameBufferCapacity(W, H).
    std::optional<std::size_t> frame_buffer_bytes;
};

enum class RecordingOutcome {
    kFinished,           // stopped on request; the file is complete
    kScreenSizeChanged,  // ended by itself when the screen changed size; the file is complete
    kCannotCreate,       // no file could be created; nothing was recorded
    kWriteFailed,        // writing or completing the file failed; no file is left behind
    kCutShort,  // a write failed; the file holds what was recorded up to its last whole block
};

struct RecordingResult {
    RecordingOutcome outcome = RecordingOutcome::kFinished;
    int error_number = 0;  // errno of a failed file operation (for kCutShort: the write's)
    std::int32_t frame_count = 0;
    std::string path;         // where the recording is (a complete one), or was to be
    std::string chosen_path;  // the name the user chose
    int rename_error = 0;     // errno when a complete recording could not get chosen_path
};

class RecordingWorker {
  public:
    explicit RecordingWorker(RecordingJob job);
    ~RecordingWorker();
    RecordingWorker(const RecordingWorker&) = delete;
    RecordingWorker& operator=(const RecordingWorker&) = delete;

    // Before the thread starts: creates the file under its temporary name and writes the
    // player. False when that fails; result() says why.
    bool createFile();
    // The worker thread: passes until the stop request (or a change of the screen's size or a
    // failed write), then the finish. on_finishing runs on this thread when the finish
    // begins; it must not wait for anything.
    void run(const std::function<void()>& on_finishing);

    const RecordingResult& result() const { return result_; }
    const std::string& temporaryPath() const { return part_.path; }

  private:
    void flushBlock(platform::ByteView closed_records);
    bool finishFile(FrameRecorder& frames);
    bool keepWholeBlocks();
    bool nameCompleteFile();
    int giveChosenName(const std::string& part_path);
    void fail(RecordingOutcome outcome, int error_number);
    void removeTemporaryFile();

    RecordingJob job_;
    PartFile part_;  // the file being written; path empty once it needs no removal
    int lock_fd_ = -1;  // a second descriptor of the part file: its lock outlives the writer's
    std::unique_ptr<format::RecordingFileWriter> writer_;
    std::vector<std::int32_t> frames_after_block_{0};  // records in the first n whole blocks
    bool write_failed_ = false;
    int write_error_ = 0;
    RecordingResult result_;
};

}  // namespace recording
