#include "player/playback_worker.h"

#include "player/playback_timing.h"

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
    // A seek goes on from the nearest checkpoint before its target: the same canvas as
    // replaying from the first record, at a cost that does not grow with the target.
    const std::shared_ptr<const Checkpoint> checkpoint =
        seek_mode ? source_.checkpoints().nearestBefore(start_.seek_target) : nullptr;
    platform::Bytes canvas = checkpoint ? checkpoint->canvas : fmt::blankCanvas(recording);
    fmt::CheckedRecordReader reader(recording,
                                    checkpoint ? checkpoint->next : fmt::RecordPosition{});
    reader.setBlockDone([this](platform::ByteView stored) { source_.releaseBlock(stored); });
    fmt::RecordView record;
    std::int32_t current_frame = reader.recordsRead();

    for (;;) {
        if (control_.stopRequested()) return;
        const fmt::Step step = reader.next(record);
        if (step == fmt::Step::kEnd) break;
        if (step == fmt::Step::kDamaged) {
            sink_.damaged();
            return;
        }
        fmt::applyRecord(record, canvas.data());
        // Taken before anything is shown, so that drawing counts toward the frame's wait.
        const std::int64_t tick_ms = clock_.nowMs();
        ++current_frame;

        std::int32_t frame_wait_ms = kSeekRecordWaitMs;
        std::int32_t wait_step_ms = 0;
        if (!seek_mode || current_frame >= start_.seek_target) {
            if (!control_.passGate()) return;  // paused: no frame until resumed
            const FrameWait wait = computeFrameWait(record.delay_ms, control_.speedCounter());
            frame_wait_ms = wait.wait_ms;
            wait_step_ms = kWaitStepMs;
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
        }
        if (!waitFrame(tick_ms, frame_wait_ms, wait_step_ms)) return;
    }
    if (!control_.stopRequested()) sink_.ranOut();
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
