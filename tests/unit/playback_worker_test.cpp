// The playback worker on a virtual clock: frame timing, seeking, pausing and stopping.
#include "player/playback_worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "recording/format/block_codec.h"
#include "support/recording_fixtures.h"

namespace {

namespace fmt = recording::format;
using namespace player;
using platform::Bytes;

// Every wait on the worker's thread ends after this long, so that a stuck worker fails the test
// instead of hanging it.
constexpr auto kWaitLimit = std::chrono::seconds(10);

// Sleeps take no real time: they move the clock on.
class VirtualClock final : public PlaybackClock {
  public:
    std::int64_t nowMs() override { return now_ms_.load(); }
    // A sleep moves the clock on by exactly its duration and returns at once, so frame gaps come
    // out exact; it gives false when a stop was requested before or by its end, and a zero or
    // negative duration leaves the clock as it is.
    bool sleepMs(std::int32_t duration_ms, PlaybackControl& control) override {
        if (control.stopRequested()) return false;
        if (duration_ms > 0) now_ms_ += duration_ms;
        return !control.stopRequested();
    }

  private:
    // Atomic because the clock belongs to the test but is moved on the worker's thread.
    std::atomic<std::int64_t> now_ms_{0};
};

// One report from the worker, with the virtual time it came at; ranOut and damaged reports carry
// an empty ShownFrame.
struct Event {
    enum Kind { kFrame, kRanOut, kDamaged } kind = kFrame;
    ShownFrame frame;
    std::int64_t at_ms = 0;
};

// Collects the worker's reports; the worker pushes from its own thread while the test reads, so
// every access to events_ goes through mutex_.
class RecordingSink final : public PlaybackSink {
  public:
    explicit RecordingSink(PlaybackClock& clock) : clock_(clock) {}
    std::function<void(const ShownFrame&)> on_frame;  // runs on the worker's thread

    // on_frame runs before the event is pushed, so whatever it does, such as pausing, has already
    // happened once waitForEvents sees the event.
    void frameShown(ShownFrame frame) override {
        if (on_frame) on_frame(frame);
        push(Event::kFrame, std::move(frame));
    }
    void ranOut() override { push(Event::kRanOut); }
    void damaged() override { push(Event::kDamaged); }

    // Returns a copy taken under the lock, so the caller can go through it while the worker
    // appends more.
    std::vector<Event> events() {
        std::lock_guard lock(mutex_);
        return events_;
    }
    // False when fewer than `count` events came within the limit.
    [[nodiscard]] bool waitForEvents(std::size_t count) {
        std::unique_lock lock(mutex_);
        // The predicate guards against spurious wakeups; wait_for gives false if it still fails
        // when the limit runs out.
        return changed_.wait_for(lock, kWaitLimit, [&] { return events_.size() >= count; });
    }

  private:
    void push(Event::Kind kind, ShownFrame frame = ShownFrame()) {
        Event event;
        event.kind = kind;
        event.frame = std::move(frame);
        // Stamped from the clock at push time; on the virtual clock that is the sum of all sleeps
        // so far.
        event.at_ms = clock_.nowMs();
        {
            std::lock_guard lock(mutex_);
            events_.push_back(std::move(event));
        }
        // Notified after the lock is let go, so a woken waiter does not block again at once on
        // mutex_.
        changed_.notify_all();
    }
    PlaybackClock& clock_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Event> events_;
};

// A recording of the frames of a 32 x 24 screen, in small blocks.
struct Fixture {
    explicit Fixture(int count, PlaybackOptions options = {})
        : Fixture(testing_support::movingSquareFrames(32, 24, count), std::move(options)) {}
    // Records the frames on a 32 x 24 screen and opens the result both as a parsed recording and
    // as a playback source.
    explicit Fixture(const std::vector<testing_support::Frame>& frames,
                     PlaybackOptions options = {}) {
        made = testing_support::recordFrames(32, 24, frames, 3'000);
        open(testing_support::assemble(made, testing_support::fakePlayer()), std::move(options));
    }
    // Plays these bytes instead.
    void open(Bytes bytes, PlaybackOptions options = {}) {
        // The old source goes first, before file, the bytes it was opened from, is replaced.
        source.reset();
        file = std::move(bytes);
        // The recording is also opened directly, so expected pictures come from a replay that does
        // not go through the source under test.
        auto opened = fmt::openRecording(file);
        EXPECT_EQ(opened.error, fmt::ReadError::kNone);
        recording = opened.recording;
        PlaybackSource::Opened playback = PlaybackSource::fromBytes(file, std::move(options));
        EXPECT_EQ(playback.failure, OpenFailure::kNone);
        source = std::move(playback.source);
    }
    // The picture of a frame from replaying every record from the first; an empty picture, with a
    // failed expectation, when that replay fails.
    FramePicture expectedPicture(std::int32_t frame) const {
        const auto canvas = fmt::rebuildScreen(recording, frame);
        EXPECT_TRUE(canvas.has_value()) << frame;
        return canvas ? framePicture(canvas->data(), recording.screen) : FramePicture();
    }
    testing_support::MadeRecording made;
    Bytes file;
    fmt::Recording recording;
    std::unique_ptr<PlaybackSource> source;
    PlaybackControl control;
    // clock is declared before sink, so it is built first and the sink's reference to it is valid
    // from the start.
    VirtualClock clock;
    RecordingSink sink{clock};
};

// False when the worker did not stop at its pause gate within the limit.
[[nodiscard]] bool waitForGateStop(const PlaybackControl& control) {
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    while (control.gateStops() == 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

std::vector<std::int64_t> frameTimes(const std::vector<Event>& events) {
    std::vector<std::int64_t> times;
    for (const Event& e : events)
        if (e.kind == Event::kFrame) times.push_back(e.at_ms);
    return times;
}

// The gaps for delay 150 follow from waiting in 100 ms steps until the wait plus 100 is reached,
// then one more step: 1x needs 250, three steps plus one, 400; 2x needs 75 + 100 = 175, two steps
// plus one, 300; 4x needs 137, also 300.
TEST(PlaybackWorkerTest, FramesFollowAtTheirDelayForEachSpeed) {
    struct Row {
        std::int64_t speed_counter;
        std::int64_t gap_ms;  // delay 150: 400 at 1x, 300 at 2x and at 4x
        int factor;
    };
    for (const Row& row : {Row{1, 400, 1}, Row{2, 300, 2}, Row{3, 300, 4}}) {
        std::vector<testing_support::Frame> frames = testing_support::movingSquareFrames(32, 24, 4);
        for (auto& frame : frames) frame.delay_ms = 150;
        Fixture f(frames);

        f.control.setSpeedCounter(row.speed_counter);
        PlaybackWorker worker(*f.source, f.control, f.sink, f.clock, {});
        // run() plays to the end before it returns, so every event is there to read without
        // waiting.
        worker.run();
        const auto events = f.sink.events();
        const auto times = frameTimes(events);
        ASSERT_EQ(times.size(), 4u);
        for (std::size_t i = 1; i < times.size(); ++i)
            EXPECT_EQ(times[i] - times[i - 1], row.gap_ms) << row.speed_counter;
        EXPECT_EQ(events.back().kind, Event::kRanOut);
        // The run-out report comes one full gap after the last frame: the last frame's delay is
        // waited out first.
        EXPECT_EQ(events.back().at_ms - times.back(), row.gap_ms);
        // The speed factor set through the counter shows from the first frame on.
        EXPECT_EQ(events.front().frame.speed_factor, row.factor);
    }
}

TEST(PlaybackWorkerTest, ShowsEveryFrameAsRecordedWithItsPointerAndNumber) {
    Fixture f(6);
    PlaybackWorker worker(*f.source, f.control, f.sink, f.clock, {});
    worker.run();
    const auto events = f.sink.events();
    // Six frames, then one run-out report.
    ASSERT_EQ(events.size(), 7u);
    for (int k = 1; k <= 6; ++k) {
        const ShownFrame& frame = events[k - 1].frame;
        EXPECT_EQ(frame.current_frame, k);
        EXPECT_EQ(frame.frame_count, 6);
        // The moving square's pointer goes 3 across and 2 down per frame, starting at (0, 0).
        EXPECT_EQ(frame.cursor_x, (k - 1) * 3);
        EXPECT_EQ(frame.cursor_y, (k - 1) * 2);
        EXPECT_FALSE(frame.paused_at_target);
        EXPECT_TRUE(frame.picture.samePixels(f.expectedPicture(k))) << k;
    }
}

TEST(PlaybackWorkerTest, PointerOnlyRecordRedrawsTheSameCanvasAsAFrame) {
    auto frames = testing_support::movingSquareFrames(32, 24, 2);
    // A copy of the last frame with only pointer_x changed, so the third record moves just the
    // pointer.
    frames.push_back(frames.back());
    frames.back().pointer_x = 9;
    Fixture f(frames);
    ASSERT_EQ(f.made.frame_count, 3);
    PlaybackWorker worker(*f.source, f.control, f.sink, f.clock, {});
    worker.run();
    const auto events = f.sink.events();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[2].frame.current_frame, 3);
    // The pointer-only record shows frame 2's pixels again, with the new pointer x.
    EXPECT_TRUE(events[2].frame.picture.samePixels(events[1].frame.picture));
    EXPECT_EQ(events[2].frame.cursor_x, 9);
}

TEST(PlaybackWorkerTest, SeekShowsTheTargetAsPlayingWouldAndPausesThere) {
    for (std::int32_t target : {1, 4, 6}) {
        Fixture f(6);
        // PlaybackStart{true, target} makes the worker seek to target first; 1, 4 and 6 cover the
        // first, a middle and the last frame.
        PlaybackWorker worker(*f.source, f.control, f.sink, f.clock, PlaybackStart{true, target});
        worker.start();
        ASSERT_TRUE(f.sink.waitForEvents(1));
        // Paused at the target: no further frame until resumed.
        ASSERT_TRUE(waitForGateStop(f.control));
        auto events = f.sink.events();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].frame.current_frame, target);
        EXPECT_TRUE(events[0].frame.paused_at_target);
        EXPECT_TRUE(events[0].frame.picture.samePixels(f.expectedPicture(target)));
        EXPECT_TRUE(f.control.paused());

        // Play on: the rest of the recording follows and then it runs out.
        f.control.resume();
        // After resuming, frames target + 1 to 6 and the run-out follow: with the seek frame, 6 -
        // target + 2 events, 4 for target 4.
        ASSERT_TRUE(f.sink.waitForEvents(static_cast<std::size_t>(6 - target + 2)));
        worker.join();
        events = f.sink.events();
        ASSERT_EQ(events.size(), static_cast<std::size_t>(6 - target + 2));
        EXPECT_EQ(events.back().kind, Event::kRanOut);
        EXPECT_EQ(events[events.size() - 2].frame.current_frame, 6);
    }
}

TEST(PlaybackWorkerTest, PausedWorkerShowsNoFurtherFrameUntilResumed) {
    Fixture f(6);
    f.sink.on_frame = [&](const ShownFrame& frame) {
        // This runs on the worker's thread before frame 2's event is pushed, so the worker stops
        // with exactly two events out.
        if (frame.current_frame == 2) f.control.pause();  // the user pauses on frame 2
    };
    PlaybackWorker worker(*f.source, f.control, f.sink, f.clock, {});
    worker.start();
    ASSERT_TRUE(f.sink.waitForEvents(2));
    ASSERT_TRUE(waitForGateStop(f.control));
    EXPECT_EQ(f.sink.events().size(), 2u);
    f.sink.on_frame = nullptr;
    f.control.resume();
    // Frames 3 to 6 follow the first two, then the run-out report: 7 events.
    ASSERT_TRUE(f.sink.waitForEvents(7));
    worker.join();
    const auto events = f.sink.events();
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(events.back().kind, Event::kRanOut);
}

TEST(PlaybackWorkerTest, StopRequestEndsWithoutFurtherFrameOrRunningOut) {
    {
        Fixture f(6);
        f.sink.on_frame = [&](const ShownFrame& frame) {
            // With the stop requested during frame 3, the next sleep gives false, so neither frame
            // 4 nor a run-out report follows.
            if (frame.current_frame == 3) f.control.requestStop();
        };
        PlaybackWorker worker(*f.source, f.control, f.sink, f.clock, {});
        worker.run();
        const auto events = f.sink.events();
        ASSERT_EQ(events.size(), 3u);
        EXPECT_EQ(events.back().kind, Event::kFrame);
    }
    {
        // A worker paused at a seek target ends on a stop request as well.
        Fixture f(6);
        PlaybackWorker worker(*f.source, f.control, f.sink, f.clock, PlaybackStart{true, 2});
        worker.start();
        ASSERT_TRUE(waitForGateStop(f.control));
        // stopAndJoin also ends a worker stopped at its gate, leaving the seek frame as the only
        // event.
        worker.stopAndJoin();
        EXPECT_EQ(f.sink.events().size(), 1u);
    }
}

// Holds the background check before the records of one block until released.
class CheckHold {
  public:
    // Installed as before_block_check, it holds the background check on one block until release,
    // so a test can look at the source while the check is under way.
    explicit CheckHold(int block_index) : block_index_(block_index) {}
    // The returned function keeps a pointer to this object, so each test declares its CheckHold
    // before the Fixture whose source calls it, and the hold is destroyed after it.
    std::function<void(int)> hook() {
        return [this](int index) {
            std::unique_lock lock(mutex_);
            // Every other block passes straight through.
            if (index != block_index_) return;
            reached_ = true;
            changed_.notify_all();
            // Let go after the limit too, so that a test that failed first cannot hang here.
            changed_.wait_for(lock, kWaitLimit, [&] { return released_; });
        };
    }
    // False when the chosen block was not reached within the limit.
    [[nodiscard]] bool waitUntilReached() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kWaitLimit, [&] { return reached_; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        // Set under the lock, so the waiting hook sees it when woken.
        released_ = true;
        changed_.notify_all();
    }

  private:
    int block_index_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool reached_ = false;
    bool released_ = false;
};

// The frame a seek shows; the worker is then stopped.
std::optional<ShownFrame> seekTo(Fixture& f, std::int32_t target) {
    // The control is shared by every seek and the previous worker was stopped through it, so it is
    // reset before each new worker.
    f.control.resetForNewWorker();
    // A sink of its own, so the seek's frame is not mixed with the events of the earlier play.
    RecordingSink sink(f.clock);
    PlaybackWorker worker(*f.source, f.control, sink, f.clock, PlaybackStart{true, target});
    worker.start();
    const bool shown = sink.waitForEvents(1);
    // Only the first event counts; the worker is stopped at once, wherever it is.
    worker.stopAndJoin();
    // No event within the limit, or a first event that is no frame, gives nullopt.
    if (!shown || sink.events().front().kind != Event::kFrame) return std::nullopt;
    return sink.events().front().frame;
}

TEST(PlaybackWorkerTest, SeekingShowsExactlyTheFrameThatPlayingFromTheStartShows) {
    constexpr int kFrames = 40;
    struct Case {
        const char* name;
        std::optional<int> check_held_at_block;  // checkpoints only from the blocks before it
    };
    for (const Case c :
         {Case{"all checkpoints laid", std::nullopt}, Case{"check still under way", 3}}) {
        SCOPED_TRACE(c.name);
        CheckHold hold(c.check_held_at_block.value_or(-1));
        PlaybackOptions options;
        options.checkpoint_spacing_bytes = 200;  // a few records apart, inside blocks too
        options.checkpoint_capacity = 6;         // full long before the end: thinned out
        options.before_block_check = hold.hook();
        Fixture f(kFrames, options);
        ASSERT_GE(f.made.blocks.size(), 6u);
        // In the held case the test goes on while the check waits before block 3, so only
        // checkpoints from the blocks before it exist.
        if (c.check_held_at_block)
            ASSERT_TRUE(hold.waitUntilReached());
        else
            ASSERT_EQ(f.source->waitForCheck(), CheckState::kGood);
        ASSERT_GT(f.source->checkpoints().size(), 1u);

        // One plain play from the start gives the reference for every target: played[target - 1].
        PlaybackWorker player(*f.source, f.control, f.sink, f.clock, {});
        player.run();
        const auto played = f.sink.events();
        ASSERT_EQ(played.size(), static_cast<std::size_t>(kFrames + 1));

        int from_checkpoint = 0;
        for (std::int32_t target = 1; target <= kFrames; ++target) {
            const ShownFrame& expected = played[static_cast<std::size_t>(target - 1)].frame;
            const std::optional<ShownFrame> sought = seekTo(f, target);
            ASSERT_TRUE(sought.has_value()) << "frame " << target;
            EXPECT_EQ(sought->current_frame, target);
            EXPECT_TRUE(sought->paused_at_target);
            EXPECT_TRUE(sought->picture.samePixels(expected.picture)) << "frame " << target;
            EXPECT_EQ(sought->cursor_x, expected.cursor_x) << "frame " << target;
            EXPECT_EQ(sought->cursor_y, expected.cursor_y) << "frame " << target;
            // Counts the targets with a checkpoint before them; more than half must have one, so
            // checkpoints are on hand for most seeks.
            if (f.source->checkpoints().nearestBefore(target)) ++from_checkpoint;
        }
        EXPECT_GT(from_checkpoint, kFrames / 2);
        // Lets the held check go on; with nothing held it changes nothing.
        hold.release();
    }
}

std::int32_t recordsIn(const Bytes& raw_block) {
    // Counts the records in one raw block by walking them to the end, as the index test does for
    // its blocks.
    fmt::RecordCursor cursor(raw_block, std::size_t{1} << 20);
    fmt::RecordView view;
    std::int32_t records = 0;
    while (cursor.next(view) == fmt::Step::kRecord) ++records;
    return records;
}

TEST(PlaybackWorkerTest, DamageFoundLateEndsPlaybackAfterEveryGoodFrame) {
    enum class Damage { kStoredBytes, kLastRecordOfBlock, kTrailerCountsMore, kTrailerCountsFewer };
    struct Case {
        const char* name;
        Damage damage;
        int block;  // the first block that cannot be played whole, from the end: 1 = the last
    };
    for (const Case c : {Case{"last block's bytes", Damage::kStoredBytes, 1},
                         Case{"a middle block's last record", Damage::kLastRecordOfBlock, 3},
                         Case{"trailer counts one more", Damage::kTrailerCountsMore, 0},
                         Case{"trailer counts one fewer", Damage::kTrailerCountsFewer, 1}}) {
        SCOPED_TRACE(c.name);
        Fixture f(30);
        auto blocks = f.made.blocks;
        ASSERT_GE(blocks.size(), 4u);
        fmt::RecordingTrailer trailer = f.made.trailer;
        // damaged is the index of the first block that cannot be played whole; for block = 0 it
        // equals the block count, so every block is good and only the trailer's count is wrong.
        const std::size_t damaged = blocks.size() - static_cast<std::size_t>(c.block);
        switch (c.damage) {
            case Damage::kStoredBytes: {
                Bytes& block = blocks[damaged];
                // The middle byte of the stored block becomes 'A', or 'B' if it already was 'A',
                // so it always changes.
                block[block.size() / 2] = block[block.size() / 2] == 'A' ? 'B' : 'A';
                break;
            }
            case Damage::kLastRecordOfBlock: {
                // The block still decompresses; its last record says it has a span it lacks.
                Bytes raw = f.made.raw_blocks[damaged];
                const Bytes header = {1, 0, 1, 0, 100, 0, 0, 0, 1, 0};
                raw.insert(raw.end(), header.begin(), header.end());
                blocks[damaged] = fmt::compressBlock(raw, {}, fmt::BlockFilter::kRecords);
                break;
            }
            case Damage::kTrailerCountsMore:
                ++trailer.frame_count;
                break;
            case Damage::kTrailerCountsFewer:
                --trailer.frame_count;
                break;
        }
        // Every frame of the blocks before the first one that cannot be played whole.
        std::int32_t good_frames = 0;
        // When damaged is the block count, good_frames is every frame and the damage shows only
        // after the last one.
        for (std::size_t b = 0; b < damaged; ++b) good_frames += recordsIn(f.made.raw_blocks[b]);
        f.open(fmt::assembleRecording(testing_support::fakePlayer(), blocks, trailer));
        // The background check must itself find the damage.
        EXPECT_EQ(f.source->waitForCheck(), CheckState::kDamaged);

        PlaybackWorker worker(*f.source, f.control, f.sink, f.clock, {});
        worker.run();
        const auto events = f.sink.events();
        // Every good frame, then one damaged report: no run-out and no frame from the bad block.
        ASSERT_EQ(events.size(), static_cast<std::size_t>(good_frames + 1));
        for (std::int32_t k = 1; k <= good_frames; ++k) {
            const ShownFrame& frame = events[static_cast<std::size_t>(k - 1)].frame;
            EXPECT_EQ(frame.current_frame, k);
            EXPECT_TRUE(frame.picture.samePixels(f.expectedPicture(k))) << k;
        }
        EXPECT_EQ(events.back().kind, Event::kDamaged);
    }
}

TEST(PlaybackWorkerTest, FirstFrameShowsWhileTheLastBlockIsStillUnchecked) {
    // The same frames make the same blocks: a first recording tells which block is the last.
    const int last_block = static_cast<int>(Fixture(12).made.blocks.size()) - 1;
    ASSERT_GE(last_block, 1);
    CheckHold hold_last(last_block);
    PlaybackOptions options;
    options.before_block_check = hold_last.hook();
    Fixture f(12, options);
    ASSERT_TRUE(hold_last.waitUntilReached());

    PlaybackWorker worker(*f.source, f.control, f.sink, f.clock, {});
    // Pausing at the first frame keeps the worker from playing on into the last block, whose check
    // is held.
    f.sink.on_frame = [&](const ShownFrame&) { f.control.pause(); };
    worker.start();
    const bool shown = f.sink.waitForEvents(1);
    // Read before the release: still running shows that the first frame did not wait for the whole
    // check.
    const CheckState check_when_shown = f.source->checkState();
    // Released before the assertions, so a failing one does not leave the check held until the
    // limit.
    hold_last.release();
    ASSERT_TRUE(shown) << "no first frame while the last block waits to be checked";
    EXPECT_EQ(check_when_shown, CheckState::kRunning);
    EXPECT_EQ(f.sink.events().front().frame.current_frame, 1);
    EXPECT_TRUE(f.sink.events().front().frame.picture.samePixels(f.expectedPicture(1)));
    EXPECT_EQ(f.source->waitForCheck(), CheckState::kGood);
    worker.stopAndJoin();
}

}  // namespace

namespace {

TEST(PlaybackWorkerRealTime, FramesAtOneXFollowAtLeastTheirIntervalApartOnTheSteadyClock) {
    // Delay 150 at 1x: the wait ends after three 100 ms steps (150 + 100 reached), then one
    // more step, so the next frame comes 400 ms after the previous one at the earliest. Wide
    // bounds above: a slow machine may add to it, but a clock running slow multiplies it.
    constexpr std::int64_t kIntervalMs = 400;
    std::vector<testing_support::Frame> frames = testing_support::movingSquareFrames(32, 24, 4);
    for (auto& frame : frames) frame.delay_ms = 150;
    Fixture f(frames);
    // A real steady clock, so the gaps below are measured in wall time.
    SteadyPlaybackClock clock;

    std::mutex mutex;
    std::vector<std::chrono::steady_clock::time_point> shown;
    // Only stamps the steady-clock time at which each frame is shown.
    struct StampingSink final : PlaybackSink {
        std::function<void()> stamp;
        void frameShown(ShownFrame) override { stamp(); }
        void ranOut() override {}
        void damaged() override {}
    } sink;
    sink.stamp = [&] {
        std::lock_guard lock(mutex);
        shown.push_back(std::chrono::steady_clock::now());
    };
    PlaybackWorker worker(*f.source, f.control, sink, clock, {});
    worker.run();
    ASSERT_EQ(shown.size(), 4u);
    for (std::size_t i = 1; i < shown.size(); ++i) {
        const auto gap_ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(shown[i] - shown[i - 1]).count();
        EXPECT_GE(gap_ms, kIntervalMs) << "frame " << i + 1;
        EXPECT_LT(gap_ms, 3 * kIntervalMs) << "frame " << i + 1;
    }
}

}  // namespace
