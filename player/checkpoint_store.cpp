/*
 * Keeps copies of the rebuilt canvas, spaced by the record bytes walked between them. afterRecord
 * counts bytes and, once the spacing is reached, copies the canvas into a shared Checkpoint and
 * hands it to add. add thins the list when it is full. nearestBefore binary-searches the list,
 * which stays ascending by frame because checkpoints arrive in record order. walked_since_last_ is
 * not guarded by the mutex, so only one thread may call afterRecord.
 */
#include "player/checkpoint_store.h"

#include <algorithm>

namespace player {

// The spacing is never less than 1, so doubling always widens it.
CheckpointStore::CheckpointStore(std::size_t capacity, std::uint64_t spacing_bytes)
    : capacity_(capacity), spacing_bytes_(std::max<std::uint64_t>(spacing_bytes, 1)) {}

void CheckpointStore::afterRecord(const recording::format::RecordPosition& next,
                                  std::size_t record_bytes, platform::ByteView canvas) {
    walked_since_last_ += record_bytes;
    if (capacity_ == 0 || walked_since_last_ < spacingBytes()) return;
    walked_since_last_ = 0;
    add(std::make_shared<const Checkpoint>(
        Checkpoint{next, platform::Bytes(canvas.begin(), canvas.end())}));
}

void CheckpointStore::add(std::shared_ptr<const Checkpoint> checkpoint) {
    std::lock_guard lock(mutex_);
    // With capacity 4 and 4 held, indices 0 and 2 survive, the spacing doubles, and the new
    // checkpoint makes 3. With capacity 1, the first is kept and the new one is dropped.
    if (checkpoints_.size() >= capacity_) {
        // Keep every other one, counted from the first, and walk twice as far between them.
        std::vector<std::shared_ptr<const Checkpoint>> kept;
        for (std::size_t i = 0; i < checkpoints_.size(); i += 2) kept.push_back(checkpoints_[i]);
        checkpoints_ = std::move(kept);
        spacing_bytes_ *= 2;
        if (checkpoints_.size() >= capacity_) return;  // room for one only: keep the first
    }
    checkpoints_.push_back(std::move(checkpoint));
}

std::shared_ptr<const Checkpoint> CheckpointStore::nearestBefore(std::int32_t target) const {
    std::lock_guard lock(mutex_);
    // after is the first checkpoint at or past target, so the one before it is strictly below. For
    // example, with frames 0, 40 and 80, target 80 gives the one at 40.
    const auto after =
        std::partition_point(checkpoints_.begin(), checkpoints_.end(),
                             [target](const auto& c) { return c->next.records_before < target; });
    if (after == checkpoints_.begin()) return nullptr;
    return *std::prev(after);
}

std::size_t CheckpointStore::size() const {
    std::lock_guard lock(mutex_);
    return checkpoints_.size();
}

std::uint64_t CheckpointStore::spacingBytes() const {
    std::lock_guard lock(mutex_);
    return spacing_bytes_;
}

}  // namespace player
