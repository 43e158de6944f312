#include "player/block_index.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

#include "recording/format/block_codec.h"
#include "recording/format/guarded_read.h"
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
    stop_scan_ = true;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    std::call_once(started_, [] {});  // a start() racing with the end has finished
    for (std::thread& thread : threads_) thread.join();
}

namespace {

// Where the bars that begin a run of '|' lie in one stretch of the region, found with memchr.
// Inside a block no '|' occurs, so in a good recording these are exactly the separators.
struct ScannedStretch {
    std::vector<std::size_t> run_starts;
    std::size_t scanned_to = 0;  // the scan is complete up to here
};

constexpr std::size_t kMinScanStretchBytes = std::size_t{64} << 20;
// Far more blocks than a stretch of a recording holds (they are megabytes long).
constexpr std::size_t kMaxRunStartsPerStretch = kMaxIndexedBlocks / 4;
// The scan lets its pages go, and looks at the stop request, this often.
constexpr std::size_t kScanStepBytes = std::size_t{8} << 20;

ScannedStretch scanStretch(platform::ByteView region, std::size_t first, std::size_t end,
                           const std::function<void(platform::ByteView)>& release,
                           const std::atomic<bool>& stop) {
    ScannedStretch scanned;
    scanned.scanned_to = first;
    std::uint8_t before = 0;
    std::size_t last_bar = first > 0 && fmt::guardedCopy(&before, region.data() + first - 1, 1) &&
                                   before == '|'
                               ? first - 1
                               : std::string::npos;
    std::size_t bars_seen = 0;
    std::size_t released_to = first;
    for (std::size_t pos = first; pos < end;) {
        const std::uint8_t* hit = nullptr;
        if (stop) return scanned;
        const std::size_t step_end = std::min(end, std::max(pos, released_to) + kScanStepBytes);
        if (!fmt::guardedFindByte(region.data() + pos, step_end - pos, '|', &hit)) return scanned;
        const std::size_t bar = hit ? static_cast<std::size_t>(hit - region.data()) : step_end;
        // Let the pages the scan has passed go, a step at a time.
        if (bar - released_to >= kScanStepBytes || bar == end) {
            if (release) release(region.subspan(released_to, bar - released_to));
            released_to = bar;
        }
        if (!hit) {
            pos = step_end;
            scanned.scanned_to = pos;
            continue;
        }
        // A stretch full of bars is left to the one-block-at-a-time search, which stops at
        // once there; this bounds what the scan keeps (a few hundred KB a stretch).
        if (++bars_seen > kMaxRunStartsPerStretch * fmt::kSeparatorSize ||
            scanned.run_starts.size() >= kMaxRunStartsPerStretch)
            return scanned;
        if (bar == 0 || last_bar != bar - 1) scanned.run_starts.push_back(bar);
        last_bar = bar;
        pos = bar + 1;
        scanned.scanned_to = pos;
    }
    scanned.scanned_to = end;
    return scanned;
}

}  // namespace

// The blocks in order, as findBlockAt finds them one after the other. The bars are first found
// on several threads at once (a recording of 20 minutes of full-screen change is 6 GB); the
// blocks then follow from them as findBlockAt would find them, which it does itself past any
// stretch the scan left unfinished.
void BlockIndex::findBlocks() {
    const platform::ByteView region = recording_.block_region;
    const std::size_t stretches = std::clamp<std::size_t>(
        region.size() / kMinScanStretchBytes, 1, static_cast<std::size_t>(decoder_threads_) + 1);
    std::vector<ScannedStretch> scanned(stretches);
    {
        std::vector<std::thread> scanners;
        for (std::size_t i = 0; i < stretches; ++i) {
            const std::size_t first = region.size() / stretches * i;
            const std::size_t end = i + 1 == stretches ? region.size() : region.size() / stretches * (i + 1);
            const auto scan = [&, i, first, end] {
                scanned[i] = scanStretch(region, first, end, release_, stop_scan_);
            };
            if (i + 1 == stretches)
                scan();
            else
                scanners.emplace_back(scan);
        }
        for (std::thread& scanner : scanners) scanner.join();
    }
    std::vector<std::size_t> run_starts;
    std::size_t trusted_to = 0;  // every bar before this offset is known
    // The scan is trusted up to the first stretch it left unfinished.
    for (std::size_t i = 0; i < stretches; ++i) {
        run_starts.insert(run_starts.end(), scanned[i].run_starts.begin(),
                          scanned[i].run_starts.end());
        trusted_to = scanned[i].scanned_to;
        const std::size_t end =
            i + 1 == stretches ? region.size() : region.size() / stretches * (i + 1);
        if (trusted_to != end) break;
    }
    scanned.clear();

    // The block at offset from the scan; nullopt when the scan does not reach far enough.
    const auto fromScan = [&](std::size_t offset,
                              platform::ByteView& stored) -> std::optional<fmt::BlockFind> {
        if (offset >= region.size()) return fmt::BlockFind::kEnd;
        const std::size_t reach =
            std::min(region.size() - offset, recording_.max_stored_block_bytes + 1);
        if (offset + reach > trusted_to) return std::nullopt;
        const auto next = std::lower_bound(run_starts.begin(), run_starts.end(), offset);
        // A bar at the offset itself (an empty block, or inside a run of bars) is no block.
        std::uint8_t first = 0;
        if (!fmt::guardedCopy(&first, region.data() + offset, 1) || first == '|')
            return fmt::BlockFind::kDamaged;
        if (next == run_starts.end() || *next >= offset + reach) return fmt::BlockFind::kDamaged;
        std::uint8_t separator[fmt::kSeparatorSize];
        if (region.size() - *next < fmt::kSeparatorSize ||
            !fmt::guardedCopy(separator, region.data() + *next, fmt::kSeparatorSize) ||
            std::memcmp(separator, fmt::kBlockSeparatorText, fmt::kSeparatorSize) != 0)
            return fmt::BlockFind::kDamaged;
        stored = region.subspan(offset, *next - offset);
        return fmt::BlockFind::kFound;
    };

    std::size_t offset = 0;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
        }
        platform::ByteView stored;
        const std::optional<fmt::BlockFind> scanned_find = fromScan(offset, stored);
        const fmt::BlockFind found =
            scanned_find ? *scanned_find
                         : fmt::findBlockAt(region, offset, recording_.max_stored_block_bytes, stored);
        // The decoder reads the block again; the search's pages need not stay meanwhile.
        if (release_ && !scanned_find) release_(region.subspan(offset, found == fmt::BlockFind::kFound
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
    platform::Bytes buffer;  // reused from block to block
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
        const std::optional<std::size_t> size =
            fmt::decompressBlockInto(stored, recording_.max_block_bytes, buffer);
        if (release_) release_(stored);
        const std::optional<platform::ByteView> records =
            size ? std::optional<platform::ByteView>(platform::ByteView(buffer).first(*size))
                 : std::nullopt;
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
