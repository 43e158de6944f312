// The recorder's sense of time: a tick for the delays it stores and the wait between passes.
// The wait ends at once when a stop is requested, so a stop never waits out a pass's pause.
// Tests put in a clock of their own that does not wait at all.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace recording {

// The stop request of one recording: raised by the GUI thread, seen by the worker at the top
// of every pass and by its wait.
class StopSignal {
  public:
    void request();
    bool requested() const { return requested_.load(std::memory_order_acquire); }
    // Returns after wait_ms or as soon as a stop is requested; true when it was.
    bool waitFor(int wait_ms);

  private:
    std::atomic<bool> requested_{false};
    std::mutex mutex_;
    std::condition_variable woken_;
};

class RecorderPacing {
  public:
    virtual ~RecorderPacing() = default;
    // Milliseconds on a clock that only moves forward.
    virtual std::int64_t tickMs() = 0;
    // The pause after a pass: wait_ms, cut short by a stop request.
    virtual void waitBetweenPasses(int wait_ms, StopSignal& stop) = 0;
};

// Real time: the steady clock and a wait on the stop signal.
class SteadyPacing final : public RecorderPacing {
  public:
    std::int64_t tickMs() override;
    void waitBetweenPasses(int wait_ms, StopSignal& stop) override { stop.waitFor(wait_ms); }
};

}  // namespace recording
