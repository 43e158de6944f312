// The worker's updates on their way to the GUI thread: the worker posts, the GUI thread takes
// them all when its queued call arrives. Neither side ever waits for the other's work.
#pragma once

#include <mutex>
#include <utility>
#include <vector>

#include "player/playback_worker.h"

namespace player {

struct PlaybackUpdate {
    enum Kind { kFrame, kRanOut, kDamaged } kind = kFrame;
    int generation = 0;  // which worker sent it; a replaced worker's updates are dropped
    ShownFrame frame;
};

class PlaybackMailbox {
  public:
    // True when the mailbox was empty: the caller then asks the GUI thread to take.
    bool post(PlaybackUpdate update) {
        std::lock_guard lock(mutex_);
        updates_.push_back(std::move(update));
        return updates_.size() == 1;
    }
    std::vector<PlaybackUpdate> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(updates_, {});
    }

  private:
    std::mutex mutex_;
    std::vector<PlaybackUpdate> updates_;
};

}  // namespace player
