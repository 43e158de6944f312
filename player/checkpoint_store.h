// Checkpoints of the rebuilt screen, so that a seek replays from the nearest one at or before
// its target instead of from the first record. A checkpoint is a copy of the canvas after some
// record, with the position of the record after it. They are spaced by the amount of record
// bytes walked between them (what a replay costs), and their number is bounded by the memory
// budget: when the store is full, every other checkpoint goes and the spacing doubles, so the
// survivors stay evenly spread over the recording however long it is.
//
// One thread adds (the background check that rebuilds the screen); any thread may look up.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/bytes.h"
#include "recording/format/checked_records.h"

namespace player {

struct Checkpoint {
    recording::format::RecordPosition next;  // next.records_before: the frame the canvas shows
    platform::Bytes canvas;                  // the whole snapshot, header included
};

class CheckpointStore {
  public:
    // capacity: how many canvases the budget holds (0: none, every seek replays from the
    // start); spacing_bytes: record bytes walked between two checkpoints at first.
    CheckpointStore(std::size_t capacity, std::uint64_t spacing_bytes);

    // After each record applied to canvas, in order: record_bytes is its size in its block
    // (header and spans). Copies the canvas when the spacing has been walked since the last
    // checkpoint.
    void afterRecord(const recording::format::RecordPosition& next, std::size_t record_bytes,
                     platform::ByteView canvas);

    // The checkpoint with the highest frame below target (the target's own record is always
    // replayed, so its pointer and delay come from the record); nullptr when there is none and
    // a replay starts from the first record. Stays valid while held, even if it is dropped.
    std::shared_ptr<const Checkpoint> nearestBefore(std::int32_t target) const;

    std::size_t size() const;
    std::uint64_t spacingBytes() const;

  private:
    void add(std::shared_ptr<const Checkpoint> checkpoint);

    const std::size_t capacity_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<const Checkpoint>> checkpoints_;  // by frame, ascending
    std::uint64_t spacing_bytes_;
    std::uint64_t walked_since_last_ = 0;  // the adding thread's only
};

}  // namespace player
