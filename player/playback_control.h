// What the GUI thread and one playback worker share: the stop request, the pause gate and the
// speed counter. The worker waits only here, and every wait ends at once on a stop request,
// so the GUI thread can always end a worker quickly; the worker never waits for the GUI.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace player {

class PlaybackControl {
  public:
    // Clears the stop request and opens the gate; only while no worker runs.
    void resetForNewWorker();
    void requestStop();
    bool stopRequested() const { return stop_.load(); }

    // Pausing closes the gate; the worker stops at it before it shows a frame and in its frame
    // wait, so a paused worker shows no further frame.
    void pause();
    void resume();
    bool paused() const;
    // Blocks while paused; returns false when a stop request ends the wait (or was made).
    bool passGate();
    // Sleeps up to duration; returns false when a stop request cut it short.
    bool sleepFor(std::chrono::milliseconds duration);
    // How many times the worker has stopped at the closed gate (for tests).
    int gateStops() const { return gate_stops_.load(); }

    void cycleSpeed() { ++speed_counter_; }
    std::int64_t speedCounter() const { return speed_counter_.load(); }
    void setSpeedCounter(std::int64_t value) { speed_counter_ = value; }

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<bool> stop_{false};
    bool paused_ = false;
    std::atomic<int> gate_stops_{0};
    std::atomic<std::int64_t> speed_counter_{1};
};

// Ticks and sleeps of the worker; tests use a virtual clock.
class PlaybackClock {
  public:
    virtual ~PlaybackClock() = default;
    virtual std::int64_t nowMs() = 0;
    // Sleeps, ending early on a stop request; false when it did.
    virtual bool sleepMs(std::int32_t duration_ms, PlaybackControl& control) = 0;
};

class SteadyPlaybackClock final : public PlaybackClock {
  public:
    std::int64_t nowMs() override;
    bool sleepMs(std::int32_t duration_ms, PlaybackControl& control) override;
};

}  // namespace player
