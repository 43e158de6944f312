#include "recording/format/checked_records.h"

#include <utility>

#include "recording/format/block_codec.h"

namespace recording::format {

CheckedRecordReader::CheckedRecordReader(const Recording& recording, RecordPosition from)
    : recording_(recording),
      block_offset_(from.block_offset),
      start_in_block_(from.offset_in_block),
      records_read_(from.records_before) {}

RecordPosition CheckedRecordReader::position() const {
    if (!loaded_) return {block_offset_, start_in_block_, records_read_};
    const std::size_t in_block = cursor_base_ + cursor_.position();
    if (in_block >= block_.size())  // the block is done: the next record opens the next block
        return {block_offset_ + block_stored_size_ + kSeparatorSize, 0, records_read_};
    return {block_offset_, in_block, records_read_};
}

Step CheckedRecordReader::fail() {
    damaged_ = true;
    loaded_ = false;
    block_ = Bytes();
    return Step::kDamaged;
}

Step CheckedRecordReader::next(RecordView& record) {
    if (damaged_) return Step::kDamaged;
    for (;;) {
        if (loaded_) {
            // The block was checked whole when it was loaded: its records are all good.
            if (cursor_.next(record) == Step::kRecord) {
                ++records_read_;
                return Step::kRecord;
            }
            block_offset_ += block_stored_size_ + kSeparatorSize;
            loaded_ = false;
        }
        if (!loadBlock(std::exchange(start_in_block_, 0))) {
            if (damaged_) return Step::kDamaged;
            return records_read_ == recording_.trailer.frame_count ? Step::kEnd : fail();
        }
    }
}

// False at the end of the blocks, and on damage (then damaged_ is set).
bool CheckedRecordReader::loadBlock(std::size_t start_in_block) {
    ByteView stored;
    const BlockFind found = findBlockAt(recording_.block_region, block_offset_,
                                        recording_.max_stored_block_bytes, stored);
    if (found == BlockFind::kEnd && start_in_block == 0) return false;
    if (found != BlockFind::kFound) return fail(), false;
    auto block = decompressBlock(stored, recording_.max_block_bytes);
    if (block_done_) block_done_(stored);
    if (!block) return fail(), false;
    block_ = std::move(*block);
    block_stored_size_ = stored.size();

    // Every record of the block, before any of them is used; and the record count so far.
    RecordCursor check(block_, recording_.screen.canvas_bytes);
    RecordView view;
    std::int64_t records_in_block = 0;
    std::int64_t records_before_start = -1;
    for (;;) {
        if (check.position() == start_in_block) records_before_start = records_in_block;
        const Step step = check.next(view);
        if (step == Step::kDamaged) return fail(), false;
        if (step == Step::kEnd) break;
        ++records_in_block;
    }
    if (records_before_start < 0) return fail(), false;  // not a record's start
    const std::int64_t first_record = std::int64_t{records_read_} - records_before_start;
    if (first_record < 0 || first_record + records_in_block > recording_.trailer.frame_count)
        return fail(), false;

    cursor_base_ = start_in_block;
    cursor_ =
        RecordCursor(ByteView(block_).subspan(start_in_block), recording_.screen.canvas_bytes);
    loaded_ = true;
    return true;
}

}  // namespace recording::format
