/*
 * Implements the shared stop flag and pause gate under one mutex and condition variable.
 * requestStop and resume notify waiters; pause does not, because a closed gate only takes effect
 * when the worker next calls passGate.
 */
#include "player/playback_control.h"

namespace player {

void PlaybackControl::resetForNewWorker() {
    std::lock_guard lock(mutex_);
    stop_ = false;
    paused_ = false;
}

void PlaybackControl::requestStop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    // The notification comes after the lock is released and wakes a worker in passGate or sleepFor
    // so that it sees stop_.
    changed_.notify_all();
}

void PlaybackControl::pause() {
    std::lock_guard lock(mutex_);
    paused_ = true;
}

void PlaybackControl::resume() {
    {
        std::lock_guard lock(mutex_);
        paused_ = false;
    }
    changed_.notify_all();
}

bool PlaybackControl::paused() const {
    std::lock_guard lock(mutex_);
    return paused_;
}

bool PlaybackControl::passGate() {
    std::unique_lock lock(mutex_);
    // A stop is counted only when the wait is about to block, that is, when paused with no stop
    // pending.
    if (paused_ && !stop_) ++gate_stops_;
    changed_.wait(lock, [this] { return !paused_ || stop_; });
    return !stop_;
}

bool PlaybackControl::sleepFor(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex_);
    // wait_for with a predicate returns true when stop_ became set, so the result is negated; a
    // full timeout yields true.
    return !changed_.wait_for(lock, duration, [this] { return stop_.load(); });
}

std::int64_t SteadyPlaybackClock::nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool SteadyPlaybackClock::sleepMs(std::int32_t duration_ms, PlaybackControl& control) {
    // A zero or negative duration does not sleep, but it still reports a stop that is already
    // pending.
    if (duration_ms <= 0) return !control.stopRequested();
    return control.sleepFor(std::chrono::milliseconds(duration_ms));
}

}  // namespace player
