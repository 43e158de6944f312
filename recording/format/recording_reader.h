// Reading a recording file: splitting it into player, data and archive, the data into blocks
// and trailer, and walking the records of the blocks in order. Nothing here trusts the file:
// every length, count and position is checked before it is used, and a damaged file gives
// ReadError::kDamaged instead of a read or write out of bounds.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "recording/format/records.h"

namespace recording::format {

enum class ReadError {
    kNone,
    kNotARecording,  // no recording data behind the player: "错误的文件!"
    kDamaged,        // recording data that does not hold together
};

struct FileParts {
    ReadError error = ReadError::kNone;
    ByteView player;   // up to the separator that ends it (its own copy of the separator included)
    ByteView data;     // blocks, each followed by "||||||", then the trailer
    ByteView archive;  // kArchiveText
};

// The data part lies between the separator that follows the player (the second occurrence of
// "@#$@#$": the player holds the first) and the separator before the archive, which the file's
// fixed ending locates. The trailer is thus found whatever bytes it holds.
// `passed`, when given, receives each stretch of the file that the search for the separators
// has gone past.
FileParts splitRecordingFile(ByteView file, const std::function<void(ByteView)>& passed = {});

// The recording as the player uses it: views into the file's bytes, which must outlive it.
struct Recording {
    // The frame blocks, each followed by "||||||": the data part without the trailer.
    ByteView block_region;
    // The escaped, compressed FrameBlocks in file order; empty after locateRecording, which
    // leaves the blocks to be found as they are read (checked_records.h).
    std::vector<ByteView> blocks;
    RecordingTrailer trailer;
    ScreenLayout screen;
    // Largest decompressed block accepted: what a recorder for this screen can write.
    std::size_t max_block_bytes = 0;
    // Largest stored block, compressed and escaped, that such records can give.
    std::size_t max_stored_block_bytes = 0;
};

struct OpenedRecording {
    ReadError error = ReadError::kNone;
    Recording recording;
};

// Splits the file and the data part and checks the trailer (frame count not negative, a
// 24-bit bottom-up screen of a sane size). The blocks are not decompressed here.
OpenedRecording openRecording(ByteView file);
// The data part alone (blocks + trailer).
OpenedRecording readDataPart(ByteView data);
// As openRecording, but without splitting the blocks: its cost does not depend on the
// recording's length (the player part is searched for the separator, the rest is found by
// position).
OpenedRecording locateRecording(ByteView file, const std::function<void(ByteView)>& passed = {});

// The block that starts at offset in a block region: kFound with its bytes (not counting the
// "||||||" that ends it), kEnd at the region's end, kDamaged when it is empty, longer than
// max_stored_bytes, or ended by no separator, and when its bytes cannot be read.
enum class BlockFind { kFound, kEnd, kDamaged };
BlockFind findBlockAt(ByteView region, std::size_t offset, std::size_t max_stored_bytes,
                      ByteView& block);

// One record of a decompressed block, checked: its spans lie inside its block and inside the
// screen's canvas.
struct RecordView {
    std::int16_t pointer_x = 0;
    std::int16_t pointer_y = 0;
    std::int32_t delay_ms = 0;
    int span_count = 0;  // a negative count in the file stands for no span
    ByteView spans;      // span_count spans, 6-byte head + data each
};

enum class Step { kRecord, kEnd, kDamaged };

// Walks the records of one decompressed block.
class RecordCursor {
  public:
    RecordCursor() = default;
    RecordCursor(ByteView block, std::size_t canvas_bytes)
        : block_(block), canvas_bytes_(canvas_bytes) {}
    Step next(RecordView& record);
    std::size_t position() const { return pos_; }

  private:
    ByteView block_;
    std::size_t canvas_bytes_ = 0;
    std::size_t pos_ = 0;
};

// Walks every record of a recording, decompressing one block at a time. A RecordView stays
// valid until the next call of next().
class RecordStream {
  public:
    explicit RecordStream(const Recording& recording) : recording_(recording) {}
    Step next(RecordView& record);
    std::int32_t recordsRead() const { return records_read_; }

  private:
    const Recording& recording_;
    std::size_t next_block_ = 0;
    Bytes block_;
    RecordCursor cursor_;
    std::int32_t records_read_ = 0;
    bool damaged_ = false;
};

// Walks every block and record; kDamaged when any does not hold together or the number of
// records differs from the trailer's frame count.
ReadError validateRecords(const Recording& recording);

// The starting snapshot: the trailer's screen header, then zero pixel bytes.
Bytes blankCanvas(const Recording& recording);
// Sets every pixel byte back to zero, keeping the header.
void clearCanvasPixels(Bytes& canvas);
// Copies the record's span data into the canvas (screen.canvas_bytes long).
void applyRecord(const RecordView& record, std::uint8_t* canvas);

// The screen as of record `frame` (1-based; 0 gives the blank canvas); nullopt when the
// recording is damaged or holds fewer records.
std::optional<Bytes> rebuildScreen(const Recording& recording, std::int32_t frame);

}  // namespace recording::format
