/*
 * Rebuilds the screen for a target frame by walking records backwards from it, newest first. Each
 * record's changed bytes are copied into a blank canvas only where no newer record has already
 * written. RowFill keeps, for each row, the stretches already written. The walk stops when every
 * row is full, when it reaches the nearest earlier checkpoint's frame, or when no earlier block
 * remains; the checkpoint's canvas then fills what is left. The result also carries the target
 * record's pointer, delay and the position of the record after it. Any stop request, failed
 * decompression, record count that disagrees with the index, or row split too finely gives no
 * result.
 */
#include "player/seek_rebuild.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "recording/format/block_codec.h"
#include "recording/format/playback_memory.h"

namespace player {

namespace fmt = recording::format;

namespace {

// Which bytes of each row the walk has filled, as sorted, disjoint stretches [first, end).
class RowFill {
  public:
    // A row split into more stretches than this is left to the ordinary replay: the bound
    // keeps the walk's memory within the plan (kSeekRowBytes a row) on any file.
    static constexpr std::size_t kMaxStretches = 4;
    // Each row's bookkeeping (the vector plus at most kMaxStretches pairs) must fit the per-row
    // budget kSeekRowBytes.
    static_assert(sizeof(std::vector<int>) + kMaxStretches * 2 * sizeof(std::uint32_t) <=
                  fmt::kSeekRowBytes);

    // There is one empty stretch list per screen row. row_bytes_ is the stride between rows, and
    // pixel_bytes_ is the part of each row holding pixels (three bytes per pixel).
    RowFill(const fmt::ScreenLayout& screen)
        : rows_(static_cast<std::size_t>(screen.height_px)),
          row_bytes_(screen.row_bytes),
          pixel_bytes_(static_cast<std::uint32_t>(screen.width_px) * 3) {}

    // A row counts as complete once its pixel bytes are covered; bytes between pixel_bytes_ and
    // row_bytes_ are not required.
    bool complete() const { return complete_rows_ == rows_.size(); }

    // Copies the bytes [first, first + length) of the canvas's pixel area from `data`, leaving
    // those already filled. False when a row would need too many stretches.
    bool fill(std::size_t first, std::size_t length, const std::uint8_t* data,
              std::uint8_t* pixels) {
        // A run may cross rows. For example, with a stride of 2404, first 2400 and length 10 fill
        // bytes 2400–2403 of row 0, then bytes 0–5 of row 1.
        while (length > 0) {
            const std::size_t row = first / row_bytes_;
            const auto from = static_cast<std::uint32_t>(first % row_bytes_);
            const auto count = static_cast<std::uint32_t>(
                std::min<std::size_t>(length, row_bytes_ - from));
            if (!fillRow(row, from, from + count, data, pixels + row * row_bytes_)) return false;
            first += count;
            data += count;
            length -= count;
        }
        return true;
    }

    // Calls gap(first, length) for every stretch of pixel bytes no record has filled.
    template <typename Gap>
    void forEachGap(Gap gap) const {
        for (std::size_t row = 0; row < rows_.size(); ++row) {
            std::uint32_t at = 0;
            for (const auto& [first, end] : rows_[row]) {
                // Gaps run up to the full stride, so padding bytes are copied from the checkpoint
                // too; for example, stretches [0,100) and [200,2404) in a 2404 stride give one gap
                // at 100 of length 100.
                if (first > at) gap(row * row_bytes_ + at, first - at);
                at = std::max(at, end);
            }
            if (at < row_bytes_) gap(row * row_bytes_ + at, row_bytes_ - at);
        }
    }

  private:
    using Stretch = std::pair<std::uint32_t, std::uint32_t>;

    bool isComplete(const std::vector<Stretch>& row) const {
        // Stretches are disjoint, sorted and merged when they touch, so a row is fully covered
        // only if its first stretch starts at 0 and reaches pixel_bytes_.
        return !row.empty() && row.front().first == 0 && row.front().second >= pixel_bytes_;
    }

    // data points at the byte for `first`.
    bool fillRow(std::size_t row_number, std::uint32_t first, std::uint32_t end,
                 const std::uint8_t* data, std::uint8_t* row_pixels) {
        std::vector<Stretch>& row = rows_[row_number];
        const bool was_complete = isComplete(row);
        std::uint32_t at = first;
        // Copies only the parts of [first, end) not already written, so an older record never
        // overwrites a newer one. For example, with [10,20) already filled, filling [5,30) copies
        // [5,10) and [20,30).
        for (const auto& [filled_first, filled_end] : row) {
            if (filled_end <= at) continue;
            if (filled_first >= end) break;
            if (filled_first > at)
                std::memcpy(row_pixels + at, data + (at - first), filled_first - at);
            at = std::max(at, filled_end);
        }
        if (at < end) std::memcpy(row_pixels + at, data + (at - first), end - at);

        // Merge [first, end) into the stretches.
        std::vector<Stretch> merged;
        merged.reserve(row.size() + 1);
        Stretch added{first, end};
        bool placed = false;
        for (const Stretch& stretch : row) {
            // The strict comparisons merge stretches that merely touch: [10,20) and a new [20,30)
            // become [10,30); [10,20) and [40,50) with a new [15,45) become [10,50).
            if (stretch.second < added.first) {
                merged.push_back(stretch);
            } else if (stretch.first > added.second) {
                if (!placed) merged.push_back(added), placed = true;
                merged.push_back(stretch);
            } else {
                added = {std::min(added.first, stretch.first), std::max(added.second, stretch.second)};
            }
        }
        if (!placed) merged.push_back(added);
        // The bytes are already copied when this fails, but the caller then abandons the whole
        // rebuild.
        if (merged.size() > kMaxStretches) return false;
        row = std::move(merged);
        // was_complete makes sure a row is counted only once.
        if (!was_complete && isComplete(row)) ++complete_rows_;
        return true;
    }

    std::vector<std::vector<Stretch>> rows_;
    std::size_t row_bytes_;
    std::uint32_t pixel_bytes_;
    std::size_t complete_rows_ = 0;
};

}  // namespace

std::optional<RebuiltFrame> rebuildBackwards(const fmt::Recording& recording,
                                             const BlockIndex& index,
                                             const CheckpointStore& checkpoints,
                                             std::int32_t frame,
                                             const std::function<bool()>& stop,
                                             const std::function<void(platform::ByteView)>& release) {
    std::optional<IndexedBlock> block = index.blockHolding(frame, stop);
    if (!block) return std::nullopt;
    // Records up to the checkpoint's frame are in its canvas; the walk need not go past them.
    const std::shared_ptr<const Checkpoint> checkpoint = checkpoints.nearestBefore(frame);
    // Without a checkpoint this is 0, so the walk may go back to the very first record.
    const std::int32_t checkpoint_frame = checkpoint ? checkpoint->next.records_before : 0;

    RebuiltFrame rebuilt;
    rebuilt.canvas = fmt::blankCanvas(recording);
    // Span offsets address the whole canvas, header included, so pixel offsets are taken relative
    // to this pointer.
    std::uint8_t* pixels = rebuilt.canvas.data() + fmt::kScreenHeaderSize;
    RowFill fill(recording.screen);
    bool target_seen = false;
    std::int32_t records_before_next = 0;  // of the block walked before this one
    std::vector<fmt::RecordView> records;
    std::vector<std::size_t> record_ends;
    for (bool walked_enough = false; !walked_enough;) {
        if (stop && stop()) return std::nullopt;
        const platform::ByteView stored =
            recording.block_region.subspan(block->offset, block->stored_bytes);
        const auto bytes = fmt::decompressBlock(stored, recording.max_block_bytes);
        // release gets each stored block once it has been decompressed, whether or not that
        // succeeded.
        if (release) release(stored);
        if (!bytes) return std::nullopt;
        records.clear();
        record_ends.clear();
        fmt::RecordCursor cursor(*bytes, recording.screen.canvas_bytes);
        fmt::RecordView record;
        while (cursor.next(record) == fmt::Step::kRecord) {
            records.push_back(record);
            record_ends.push_back(cursor.position());
        }
        if (!target_seen) {
            // For the target block, the decoded record count must match the index.
            if (records.size() != static_cast<std::size_t>(block->records)) return std::nullopt;
        } else {
            // A block further back: its place follows from the block after it.
            block->records = static_cast<std::int32_t>(records.size());
            // For an earlier block, its place follows from the later block. For example, if the
            // later block starts after 100 records and this one holds 40, this one starts after
            // 60; a negative start means the counts disagree.
            block->records_before = records_before_next - block->records;
            if (block->records_before < 0) return std::nullopt;
        }
        records_before_next = block->records_before;

        // The records of this block at or before the frame, newest first.
        const auto in_block = static_cast<std::size_t>(
            std::min(frame, block->records_before + block->records) - block->records_before);
        if (!target_seen) {
            const fmt::RecordView& own = records[in_block - 1];
            rebuilt.pointer_x = own.pointer_x;
            rebuilt.pointer_y = own.pointer_y;
            rebuilt.delay_ms = own.delay_ms;
            // If the target is its block's last record, the next record is at the start of the
            // following block, past the separator. Otherwise it follows the target inside the same
            // block, at record_ends[in_block - 1].
            rebuilt.next = in_block == records.size()
                               ? fmt::RecordPosition{block->offset + block->stored_bytes +
                                                         fmt::kSeparatorSize,
                                                     0, frame}
                               : fmt::RecordPosition{block->offset, record_ends[in_block - 1], frame};
            target_seen = true;
        }
        for (std::size_t i = in_block; i-- > 0;) {
            // Record i is frame records_before + i + 1. Frames at or before the checkpoint's frame
            // are already in its canvas; with checkpoint frame 90 and a block starting after 60
            // records, the walk stops at i = 29.
            if (block->records_before + static_cast<std::int32_t>(i) + 1 <= checkpoint_frame) {
                walked_enough = true;
                break;
            }
            const std::uint8_t* span = records[i].spans.data();
            for (int s = 0; s < records[i].span_count; ++s) {
                // Each span holds a 1-based 32-bit offset into the canvas, a 16-bit length at byte
                // 4, then its data after kSpanHeaderSize.
                const std::size_t first = platform::readLe32(span) - 1 - fmt::kScreenHeaderSize;
                const std::size_t length = platform::readLe16(span + 4);
                if (!fill.fill(first, length, span + fmt::kSpanHeaderSize, pixels))
                    return std::nullopt;
                span += fmt::kSpanHeaderSize + length;
            }
            if (fill.complete()) {
                walked_enough = true;
                break;
            }
        }
        if (walked_enough) break;
        // An empty result means the first block has been walked; any unfilled bytes keep
        // blankCanvas's content unless a checkpoint exists.
        block = index.blockBefore(*block);
        if (!block) break;  // the first record is behind: what is left stays black
    }
    if (!fill.complete() && checkpoint) {
        // Bytes that no walked record changed are the same as at the checkpoint's frame, so they
        // are copied from its canvas.
        const std::uint8_t* from = checkpoint->canvas.data() + fmt::kScreenHeaderSize;
        fill.forEachGap([&](std::size_t first, std::size_t length) {
            std::memcpy(pixels + first, from + first, length);
        });
    }
    return rebuilt;
}

}  // namespace player
