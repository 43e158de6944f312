#include "recording/recorder_pacing.h"

#include <chrono>

namespace recording {

void StopSignal::request() {
    {
        // Under the lock, so a waiter between its test and its sleep cannot miss the wake.
        std::lock_guard lock(mutex_);
        requested_.store(true, std::memory_order_release);
    }
    woken_.notify_all();
}

bool StopSignal::waitFor(int wait_ms) {
    std::unique_lock lock(mutex_);
    return woken_.wait_for(lock, std::chrono::milliseconds(wait_ms),
                           [this] { return requested(); });
}

std::int64_t SteadyPacing::tickMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace recording
