#include "player/playback_worker.h"

#include "player/playback_timing.h"
#include "player/seek_rebuild.h"

namespace player {

namespace fmt = recording::format;

PlaybackWorker::PlaybackWorker(const PlaybackSource& source, PlaybackControl& control,
                               PlaybackSink& sink, PlaybackClock& clock, PlaybackStart start)
    : source_(source), control_(control), sink_(sink), clock_(clock), start_(start) {}

PlaybackWorker::~PlaybackWorker() {
    stopAndJoin();
}

void PlaybackWorker::start() {
    thread_ = std::thread([this] { run(); });
}

void PlaybackWorker::stopAndJoin() {
    control_.requestStop();
    join();
}

void PlaybackWorker::join() {
    if (thread_.joinable()) thread_.join();
}

void PlaybackWorker::run() {
    const fmt::Recording& recording = source_.recording();
    bool seek_mode = start_.seek_mode;
    const auto release = [this](platform::ByteView stored) { source_.releaseBlock(stored); };
    // A seek rebuilds its target by walking back from it as far as the rows need, once the
    // block index has placed it; failing that (damage, or no index), it goes on from the
    // nearest checkpoint before its target: the same canvas as replaying from the first
    // record, at a cost that does not grow with the target.
    std::optional<RebuiltFrame> rebuilt;
    if (seek_mode && source_.blockIndex())
        rebuilt = rebuildBackwards(
            recording, *source_.blockIndex(), source_.checkpoints(), start_.seek_target,
            [this] { return control_.stopRequested(); }, release);
    if (control_.stopRequested()) return;
    const std::shared_ptr<const Checkpoint> checkpoint =
        seek_mode && !rebuilt ? source_.checkpoints().nearestBefore(start_.seek_target) : nullptr;
    platform::Bytes canvas = rebuilt      ? std::move(rebuilt->canvas)
                             : checkpoint ? checkpoint->canvas
                                          : fmt::blankCanvas(recording);
    fmt::CheckedRecordReader reader(recording, rebuilt      ? rebuilt->next
                                               : checkpoint ? checkpoint->next
                                                            : fmt::RecordPosition{});
    reader.setBlockDone(release);
    fmt::RecordView record;
    std::int32_t current_frame = reader.recordsRead();
    if (rebuilt) {
        // The target itself, as the loop below shows a seek's target.
        record.pointer_x = rebuilt->pointer_x;
        record.pointer_y = rebuilt->pointer_y;
        record.delay_ms = rebuilt->delay_ms;
        if (!showFrame(canvas, record, current_frame, seek_mode)) return;
    }

    for (;;) {
        if (control_.stopRequested()) return;
        const fmt::Step step = reader.next(record);
        if (step == fmt::Step::kEnd) break;
        if (step == fmt::Step::kDamaged) {
            sink_.damaged();
            return;
        }
        fmt::applyRecord(record, canvas.data());
        ++current_frame;
        if (!seek_mode || current_frame >= start_.seek_target) {
            if (!showFrame(canvas, record, current_frame, seek_mode)) return;
        } else if (!waitFrame(clock_.nowMs(), kSeekRecordWaitMs, 0)) {
            return;
        }
    }
    if (control_.stopRequested()) return;
    // A seek placed by counting from the end trusts the trailer's frame count; if the blocks
    // before it turned out not to hold together, the recording is damaged, not over.
    if (source_.blockIndex() &&
        source_.blockIndex()->waitUntilDone() == BlockIndex::State::kDamaged) {
        sink_.damaged();
        return;
    }
    sink_.ranOut();
}

// Shows the frame on the canvas at its time, and waits the frame's wait; a seek's target
// pauses the worker. False when a stop request ended it.
bool PlaybackWorker::showFrame(const platform::Bytes& canvas, const fmt::RecordView& record,
                               std::int32_t current_frame, bool& seek_mode) {
    const fmt::Recording& recording = source_.recording();
    // Taken before anything is shown, so that drawing counts toward the frame's wait.
    const std::int64_t tick_ms = clock_.nowMs();
    if (!control_.passGate()) return false;  // paused: no frame until resumed
    const FrameWait wait = computeFrameWait(record.delay_ms, control_.speedCounter());
    ShownFrame frame{framePicture(canvas.data(), recording.screen),
                     record.pointer_x,
                     record.pointer_y,
                     current_frame,
                     recording.trailer.frame_count,
                     wait.speed_factor,
                     seek_mode};
    if (seek_mode) {
        seek_mode = false;
        control_.pause();  // before the GUI hears of it: the gate is shut in time
    }
    sink_.frameShown(std::move(frame));
    source_.startIndex();
    return waitFrame(tick_ms, wait.wait_ms, kWaitStepMs);
}

bool PlaybackWorker::waitFrame(std::int64_t tick_ms, std::int32_t frame_wait_ms,
                               std::int32_t wait_step_ms) {
    for (;;) {
        if (!control_.passGate()) return false;
        if (!clock_.sleepMs(wait_step_ms, control_)) return false;
        if (frameWaitOver(clock_.nowMs() - tick_ms, frame_wait_ms)) break;
    }
    // One more step after the wait, as the frame timing has always had it.
    return clock_.sleepMs(wait_step_ms, control_);
}

}  // namespace player
