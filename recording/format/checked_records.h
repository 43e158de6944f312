// Reading the records of a recording from any record on, with every block checked whole
// before any of its records is handed out. The player plays and seeks through this reader,
// so nothing of a damaged block is ever drawn: playback stops at the end of the last good
// block. The blocks are found as they are read (the recording need not be split first), so
// reading from a position costs the blocks from there on and nothing before.
#pragma once

#include <cstdint>
#include <functional>

#include "recording/format/recording_reader.h"

namespace recording::format {

// Where a record starts.
struct RecordPosition {
    std::size_t block_offset = 0;     // its block's offset in the recording's block region
    std::size_t offset_in_block = 0;  // its offset in the decompressed block
    std::int32_t records_before = 0;  // records of the recording before it
    bool operator==(const RecordPosition&) const = default;
};

class CheckedRecordReader {
  public:
    // The recording (and the bytes it views) must outlive the reader. `from` must be the
    // start (the default) or a position() an earlier reader gave for the same recording.
    explicit CheckedRecordReader(const Recording& recording, RecordPosition from = {});

    // kRecord with the next record; kEnd after the last; kDamaged when the next block does not
    // decompress, holds a record that does not hold together, or takes the records past the
    // trailer's frame count, and when the blocks end short of it. After kDamaged it stays so.
    Step next(RecordView& record);

    // The position of the record the next call returns.
    RecordPosition position() const;
    // Records read so far, counted from the start of the recording: the number of the frame
    // next() returned last.
    std::int32_t recordsRead() const { return records_read_; }

    // Called with a block's compressed bytes once they have been decompressed and are no
    // longer needed (the player lets their pages go), and before its records are checked.
    void setBlockDone(std::function<void(ByteView compressed)> block_done) {
        block_done_ = std::move(block_done);
    }

  private:
    bool loadBlock(std::size_t start_in_block);
    Step fail();

    const Recording& recording_;
    std::function<void(ByteView)> block_done_;
    std::size_t block_offset_ = 0;       // of the block being read (or to be read next)
    std::size_t block_stored_size_ = 0;  // its compressed, escaped size; 0 before it is loaded
    std::size_t start_in_block_ = 0;     // where the first next() begins in the first block
    bool loaded_ = false;
    bool damaged_ = false;
    Bytes block_;
    std::size_t cursor_base_ = 0;  // the cursor walks block_ from this offset
    RecordCursor cursor_;
    std::int32_t records_read_ = 0;
};

}  // namespace recording::format
