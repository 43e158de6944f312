#include "player/block_index.h"

#include <algorithm>
#include <chrono>

#include "recording/format/block_codec.h"
#include "recording/format/playback_memory.h"

namespace player {

namespace fmt = recording::format;

int BlockIndex::decoderThreadsFor(unsigned hardware_threads) {
    // The finder, the sequential check and the worker run besides them.
    return static_cast<int>(std::clamp<unsigned>(hardware_threads > 2 ? hardware_threads - 2 : 1,
                                                 1, fmt::kMaxIndexDecoders));
}

BlockIndex::BlockIndex(const fmt::Recording& recording, int decoder_threads,
                       std::function<void(platform::ByteView)> release, bool start_now)
    : recording_(recording), release_(std::move(release)), decoder_threads_(decoder_threads) {
    if (start_now) start();
}

void BlockIndex::start() const {
    std::call_once(started_, [this] {
        auto* self = const_cast<BlockIndex*>(this);
        threads_.emplace_back([self] { self->findBlocks(); });
        for (int i = 0; i < std::max(decoder_threads_, 1); ++i)
            threads_.emplace_back([self] { self->decodeBlocks(); });
    });
}

BlockIndex::~BlockIndex() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    std::call_once(started_, [] {});  // a start() racing with the end has finished
    for (std::thread& thread : threads_) thread.join();
}

void BlockIndex::findBlocks() {
    const platform::ByteView region = recording_.block_region;
    std::size_t offset = 0;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
        }
        platform::ByteView stored;
        const fmt::BlockFind found =
            fmt::findBlockAt(region, offset, recording_.max_stored_block_bytes, stored);
        // The decoder reads the block again; the search's pages need not stay meanwhile.
        if (release_) release_(region.subspan(offset, found == fmt::BlockFind::kFound
                                                          ? stored.size()
                                                          : std::min(region.size() - offset,
                                                                     recording_.max_stored_block_bytes)));
        {
            std::lock_guard lock(mutex_);
            if (found == fmt::BlockFind::kFound && blocks_.size() < kMaxIndexedBlocks) {
                blocks_.push_back({blocks_.size(), offset, stored.size(), 0, 0});
                counts_.push_back(-1);
            } else {
                all_found_ = true;
                if (found != fmt::BlockFind::kEnd) {
                    end_block_ = std::min(end_block_.value_or(blocks_.size()), blocks_.size());
                    end_is_damage_ = found == fmt::BlockFind::kDamaged;
                }
                finishLocked();
            }
        }
        changed_.notify_all();
        if (found != fmt::BlockFind::kFound) return;
        offset += stored.size() + fmt::kSeparatorSize;
    }
}

void BlockIndex::decodeBlocks() {
    for (;;) {
        IndexedBlock block;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] {
                return stopping_ || next_to_decode_ < blocks_.size() || all_found_;
            });
            if (all_found_ && back_claimed_ == 0) back_claimed_ = suffix_start_ = blocks_.size();
            const std::size_t unclaimed_end = all_found_ ? back_claimed_ : blocks_.size();
            if (stopping_ || next_to_decode_ >= unclaimed_end ||
                (end_block_ && next_to_decode_ >= *end_block_))
                return;
            // With every block found and none damaged so far, every other block comes from the
            // back.
            const bool from_back = all_found_ && !end_block_ && take_back_next_;
            take_back_next_ = !take_back_next_;
            block = from_back ? blocks_[--back_claimed_] : blocks_[next_to_decode_++];
        }
        if (before_decode_) before_decode_(block.number);
        const platform::ByteView stored =
            recording_.block_region.subspan(block.offset, block.stored_bytes);
        const auto records = fmt::decompressBlock(stored, recording_.max_block_bytes);
        if (release_) release_(stored);
        // A block that holds no record is left to the sequential reading: no recorder writes
        // one, and leaving them out bounds the index by the frame count.
        bool damaged = !records;
        std::int32_t count = 0;
        if (records) {
            fmt::RecordCursor cursor(*records, recording_.screen.canvas_bytes);
            fmt::RecordView record;
            fmt::Step step;
            while ((step = cursor.next(record)) == fmt::Step::kRecord && count < INT32_MAX)
                ++count;
            damaged = step != fmt::Step::kEnd;
        }
        {
            std::lock_guard lock(mutex_);
            if (damaged || count == 0) {
                if (!end_block_ || block.number < *end_block_) {
                    end_block_ = block.number;
                    end_is_damage_ = damaged;
                }
            } else {
                counts_[block.number] = count;
            }
            while (counted_prefix_ < counts_.size() && counts_[counted_prefix_] >= 0 &&
                   (!end_block_ || counted_prefix_ < *end_block_)) {
                IndexedBlock& counted = blocks_[counted_prefix_];
                counted.records_before = static_cast<std::int32_t>(records_in_prefix_);
                counted.records = counts_[counted_prefix_];
                if (records_in_prefix_ + counted.records > recording_.trailer.frame_count) {
                    end_block_ = counted_prefix_;  // more records than the trailer says
                    end_is_damage_ = true;
                    break;
                }
                records_in_prefix_ += counted.records;
                ++counted_prefix_;
            }
            while (all_found_ && !end_block_ && suffix_start_ > 0 &&
                   counts_[suffix_start_ - 1] >= 0) {
                IndexedBlock& counted = blocks_[--suffix_start_];
                records_in_suffix_ += counts_[suffix_start_];
                counted.records = counts_[suffix_start_];
                counted.records_before =
                    static_cast<std::int32_t>(std::max<std::int64_t>(
                        0, recording_.trailer.frame_count - records_in_suffix_));
                if (records_in_suffix_ > recording_.trailer.frame_count) {
                    end_block_ = suffix_start_;  // more records than the trailer says
                    end_is_damage_ = true;
                    break;
                }
            }
            finishLocked();
        }
        changed_.notify_all();
    }
}

void BlockIndex::finishLocked() {
    if (state_ != State::kRunning) return;
    if (end_block_ && counted_prefix_ >= *end_block_) {
        state_ = end_is_damage_ ? State::kDamaged : State::kGaveUp;
    } else if (all_found_ && !end_block_ && counted_prefix_ == blocks_.size()) {
        state_ = records_in_prefix_ == recording_.trailer.frame_count ? State::kGood
                                                                       : State::kDamaged;
    }
}

std::optional<IndexedBlock> BlockIndex::blockHolding(std::int32_t frame,
                                                     const std::function<bool()>& stop) const {
    if (frame < 1 || frame > recording_.trailer.frame_count) return std::nullopt;
    start();
    std::unique_lock lock(mutex_);
    // The last block, of those from first to end, whose first record is at or before the frame.
    const auto holding = [&](std::size_t first, std::size_t end) {
        const auto after = std::partition_point(
            blocks_.begin() + static_cast<std::ptrdiff_t>(first),
            blocks_.begin() + static_cast<std::ptrdiff_t>(end),
            [frame](const auto& b) { return b.records_before < frame; });
        return *std::prev(after);
    };
    for (;;) {
        if (records_in_prefix_ >= frame) return holding(0, counted_prefix_);
        const bool suffix_good = all_found_ && !end_block_ && state_ == State::kRunning;
        if (suffix_good && suffix_start_ < blocks_.size() &&
            recording_.trailer.frame_count - records_in_suffix_ < frame)
            return holding(suffix_start_, blocks_.size());
        if (state_ != State::kRunning || stopping_) return std::nullopt;
        if (stop && stop()) return std::nullopt;
        changed_.wait_for(lock, std::chrono::milliseconds(5));
    }
}

std::optional<IndexedBlock> BlockIndex::blockBefore(const IndexedBlock& block) const {
    std::lock_guard lock(mutex_);
    if (block.number == 0 || block.number > blocks_.size()) return std::nullopt;
    IndexedBlock before = blocks_[block.number - 1];
    if (block.number - 1 >= counted_prefix_ && block.number - 1 < suffix_start_)
        before.records = before.records_before = 0;  // not counted yet
    return before;
}

BlockIndex::State BlockIndex::waitUntilDone() const {
    start();
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return state_ != State::kRunning; });
    return state_;
}

}  // namespace player
