// The blocks of a recording and the frames each holds, found on several threads as soon as the
// recording is open: one thread finds the blocks by their separators, the others decompress
// and check them and count their records. A seek asks it which block holds its target and
// need not wait for the sequential check (playback_source.h) to get there.
//
// Block boundaries can only be found in order, but a block's records do not depend on the
// blocks before it (each is a zstd frame of whole records), so the costly part, decompressing
// and checking, runs in parallel. Once every block has been found the decoders work from both
// ends: the trailer's frame count less the records of the blocks after a block places it as
// well as the sum of those before it, so a frame near the end is placed as soon as one near
// the start. (The sum from the start is still taken; a count that disagrees with it ends the
// index as damaged.)
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "recording/format/playback_memory.h"
#include "recording/format/recording_reader.h"

namespace player {

// At 16,000,000 bytes a block, this many blocks hold some 4 TB of records; an index of
// them takes a few MB (playback_memory.h counts it).
inline constexpr std::size_t kMaxIndexedBlocks = std::size_t{1} << 18;

struct IndexedBlock {
    std::size_t number = 0;           // counted from 0 in file order
    std::size_t offset = 0;           // in the recording's block region
    std::size_t stored_bytes = 0;     // compressed and escaped, without its separator
    std::int32_t records_before = 0;  // records of the blocks before it
    std::int32_t records = 0;
};
// An entry and its count, as the memory plan counts them.
static_assert(sizeof(IndexedBlock) + sizeof(std::int32_t) <=
              recording::format::kBlockIndexEntryBytes);

class BlockIndex {
  public:
    // The recording must outlive the index. `release` gets stored bytes that have been read
    // (a mapped file lets their pages go); it is called from the index's threads. The threads
    // start at once, or, with start_now false, at the first start() or blockHolding().
    BlockIndex(const recording::format::Recording& recording, int decoder_threads,
               std::function<void(platform::ByteView)> release, bool start_now = true);
    // Starts the threads if they have not started yet.
    void start() const;
    // Runs on a decoder's thread before it decompresses a block (a seam for tests, which may
    // hold a block back). Set it before the threads start.
    void setBeforeDecode(std::function<void(std::size_t block_number)> hook) {
        before_decode_ = std::move(hook);
    }
    ~BlockIndex();  // stops and joins the threads
    BlockIndex(const BlockIndex&) = delete;
    BlockIndex& operator=(const BlockIndex&) = delete;

    // The block that holds frame `frame` (1-based), waiting until the index has counted that
    // far. nullopt when a block before it, or it, is damaged, the frame is not in the
    // recording, or `stop` returns true (it is asked every few milliseconds while waiting).
    std::optional<IndexedBlock> blockHolding(std::int32_t frame,
                                             const std::function<bool()>& stop = {}) const;
    // The block before a block blockHolding gave; nullopt for block 0. Its records_before and
    // records may not be counted yet (0): a caller that walks back counts them itself.
    std::optional<IndexedBlock> blockBefore(const IndexedBlock& block) const;

    // kGood: every block counted, as many records as the trailer says. kDamaged: a block that
    // does not hold together, or a wrong count. kGaveUp: more blocks than kMaxIndexedBlocks (no
    // recorder writes that many; seeks then go the sequential way).
    enum class State { kRunning, kGood, kDamaged, kGaveUp };
    // Waits until every block has been counted, or the index has ended short.
    State waitUntilDone() const;

    // Threads that decompress, for a machine with this many hardware threads.
    static int decoderThreadsFor(unsigned hardware_threads);

  private:
    void findBlocks();
    void decodeBlocks();
    void finishLocked();

    const recording::format::Recording& recording_;
    const std::function<void(platform::ByteView)> release_;

    std::atomic<bool> stop_scan_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool stopping_ = false;
    // Found by the finder, in order.
    std::vector<IndexedBlock> blocks_;
    bool all_found_ = false;
    // The index ends before this block: it is damaged, not found, or one too many.
    std::optional<std::size_t> end_block_;
    bool end_is_damage_ = false;
    std::size_t next_to_decode_ = 0;  // from the front
    std::size_t back_claimed_ = 0;    // blocks from this one on are claimed from the back
    bool take_back_next_ = false;
    std::size_t suffix_start_ = 0;  // blocks suffix_start_ .. end are counted (once all found)
    std::int64_t records_in_suffix_ = 0;
    std::vector<std::int32_t> counts_;  // per block; -1 while not counted
    std::size_t counted_prefix_ = 0;    // blocks 0 .. counted_prefix_ - 1 have records_before
    std::int64_t records_in_prefix_ = 0;
    State state_ = State::kRunning;

    const int decoder_threads_;
    std::function<void(std::size_t)> before_decode_;
    mutable std::once_flag started_;
    mutable std::vector<std::thread> threads_;
};

}  // namespace player
