/*
 * Splits a recording file into player, data and archive, cuts the data into blocks and a trailer,
 * and walks the records of decompressed blocks. splitRecordingFile feeds openRecording, which also
 * splits the blocks, and locateRecording, which leaves them unsplit. RecordStream pulls the blocks
 * of a Recording one at a time into a RecordCursor, and validateRecords and rebuildScreen drive
 * it. Reads of the file's bytes go through the guarded helpers, and their failure turns into
 * kDamaged.
 */
#include "recording/format/recording_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "recording/format/block_codec.h"
#include "recording/format/frame_buffer.h"
#include "recording/format/guarded_read.h"

namespace recording::format {
namespace {

using platform::readLe16;
using platform::readLe32;

ByteView asBytes(std::string_view text) {
    return ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Offset of the first occurrence of needle in haystack at or after `from` (and before `to`,
// when given), or npos; kUnreadable when the bytes could not be read (a mapped file that
// shrank). The separator is read from its one copy in memory, which keeps the compiler from
// folding it into instruction immediates (the player must hold these bytes exactly once).
constexpr std::size_t kUnreadable = std::string_view::npos - 1;
// Gives npos without searching when the window is shorter than one separator or `from` lies past
// its end; a hit is an offset into the whole haystack, not from `from`.
std::size_t find(ByteView haystack, const char* needle, std::size_t from,
                 std::size_t to = std::string_view::npos) {
    const std::size_t end = std::min(to, haystack.size());
    if (from > end || end - from < kSeparatorSize) return std::string_view::npos;
    const std::uint8_t* hit = nullptr;
    if (!guardedFind(haystack.data() + from, end - from, needle, kSeparatorSize, &hit))
        return kUnreadable;
    if (!hit) return std::string_view::npos;
    return static_cast<std::size_t>(hit - haystack.data());
}

// As find, but over stretches of kSearchStretchBytes, each handed to `passed` once the search
// has gone past it (a caller reading a mapping lets its pages go).
constexpr std::size_t kSearchStretchBytes = std::size_t{64} << 20;
std::size_t findPassing(ByteView haystack, const char* needle, std::size_t from,
                        const std::function<void(ByteView)>& passed) {
    if (!passed) return find(haystack, needle, from);
    // Each pass searches up to kSeparatorSize - 1 bytes past its stretch, so a separator that
    // starts in the stretch's last bytes is still found, and only separators starting inside it
    // can hit; a stretch is handed on only after it held none.
    for (std::size_t start = from; start < haystack.size(); start += kSearchStretchBytes) {
        // The stretch and the few bytes a separator beginning in it may run into.
        const std::size_t length =
            std::min(haystack.size() - start, kSearchStretchBytes + kSeparatorSize - 1);
        // kUnreadable is not npos, so it is returned at once as well.
        const std::size_t hit = find(haystack.first(start + length), needle, start);
        if (hit != std::string_view::npos) return hit;
        passed(haystack.subspan(start, std::min(length, kSearchStretchBytes)));
    }
    return std::string_view::npos;
}

bool endsWith(ByteView bytes, ByteView tail) {
    if (bytes.size() < tail.size()) return false;
    // The bytes are compared through a guarded copy, so an unreadable file end reads as no match.
    Bytes copy(tail.size());
    return guardedCopy(copy.data(), bytes.data() + bytes.size() - tail.size(), tail.size()) &&
           std::equal(tail.begin(), tail.end(), copy.begin());
}

}  // namespace

FileParts splitRecordingFile(ByteView file, const std::function<void(ByteView)>& passed) {
    FileParts parts;
    parts.error = ReadError::kNotARecording;
    // The fixed ending first: a file that is no recording is told without a search.
    const ByteView archive = asBytes(kArchiveText);
    const std::size_t tail_size = kSeparatorSize + archive.size();
    // The separator must sit right before the archive: find from that position must hit exactly
    // there, so an unreadable tail is rejected too.
    if (file.size() < tail_size || !endsWith(file, archive) ||
        find(file, kFileSeparatorText, file.size() - tail_size) != file.size() - tail_size)
        return parts;

    // The first separator lies inside the player itself, so the data part starts after the second.
    const std::size_t player_marker = findPassing(file, kFileSeparatorText, 0, passed);
    if (player_marker == kUnreadable) return FileParts{ReadError::kDamaged, {}, {}, {}};
    if (player_marker == std::string_view::npos) return parts;
    const std::size_t data_separator =
        findPassing(file, kFileSeparatorText, player_marker + kSeparatorSize, passed);
    if (data_separator == kUnreadable) return FileParts{ReadError::kDamaged, {}, {}, {}};
    if (data_separator == std::string_view::npos) return parts;
    const std::size_t data_start = data_separator + kSeparatorSize;
    // When the second separator found is the one before the archive, data_start lies past
    // file.size() - tail_size and this check rejects the file.
    if (file.size() < data_start + tail_size) return parts;

    parts.error = ReadError::kNone;
    parts.player = file.first(data_separator);
    parts.data = file.subspan(data_start, file.size() - tail_size - data_start);
    parts.archive = file.last(archive.size());
    return parts;
}

namespace {

// The trailer and the screen it describes; the blocks are left unsplit.
OpenedRecording locateDataPart(ByteView data) {
    OpenedRecording opened;
    opened.error = ReadError::kDamaged;
    if (data.size() < kTrailerSize) return opened;
    Recording& recording = opened.recording;
    // The trailer is the last kTrailerSize bytes; all before it, separators included, stays one
    // unsplit region, so this costs the same however long the recording is.
    recording.block_region = data.first(data.size() - kTrailerSize);
    std::array<std::uint8_t, kTrailerSize> trailer{};
    if (!guardedCopy(trailer.data(), data.data() + data.size() - kTrailerSize, kTrailerSize))
        return opened;
    recording.trailer = *decodeTrailer(trailer);
    const auto screen = screenLayoutOf(recording.trailer);
    if (!screen || recording.trailer.frame_count < 0) return opened;
    recording.screen = *screen;
    recording.max_block_bytes = frameBufferCapacity(screen->width_px, screen->height_px);
    recording.max_stored_block_bytes = maxStoredBlockBytes(recording.max_block_bytes);
    opened.error = ReadError::kNone;
    return opened;
}

}  // namespace

BlockFind findBlockAt(ByteView region, std::size_t offset, std::size_t max_stored_bytes,
                      ByteView& block) {
    if (offset >= region.size())
        return offset == region.size() ? BlockFind::kEnd : BlockFind::kDamaged;
    // Every block is followed by "||||||"; a block never contains '|' (block_codec.h), so the
    // first '|' after a block's start begins the separator that ends it (a block with a '|'
    // of its own would be damaged anyway), and memchr finds it far faster than a search for
    // the six bytes. No recorder writes a longer block than max_stored_bytes, so the search
    // goes no further.
    const std::size_t reach = std::min(region.size() - offset, max_stored_bytes + 1);
    const std::uint8_t* bar = nullptr;
    if (!guardedFindByte(region.data() + offset, reach, kBlockSeparatorText[0], &bar) || !bar)
        return BlockFind::kDamaged;
    const auto end = static_cast<std::size_t>(bar - region.data());
    std::uint8_t separator[kSeparatorSize];
    // An empty block, a '|' too near the end to start a whole separator, or a '|' that does not
    // start the full separator is damaged.
    if (end == offset || region.size() - end < kSeparatorSize ||
        !guardedCopy(separator, bar, kSeparatorSize) ||
        std::memcmp(separator, kBlockSeparatorText, kSeparatorSize) != 0)
        return BlockFind::kDamaged;
    block = region.subspan(offset, end - offset);
    return BlockFind::kFound;
}

OpenedRecording readDataPart(ByteView data) {
    OpenedRecording opened = locateDataPart(data);
    if (data.size() < kTrailerSize) return opened;
    Recording& recording = opened.recording;
    const ByteView region = recording.block_region;
    ByteView block;
    // Each step starts right after the previous block's separator, so the region must end exactly
    // after a separator.
    for (std::size_t pos = 0;;) {
        const BlockFind found = findBlockAt(region, pos, recording.max_stored_block_bytes, block);
        if (found == BlockFind::kEnd) break;
        // One damaged block discards the whole recording, including the blocks found before it.
        if (found == BlockFind::kDamaged) return OpenedRecording{ReadError::kDamaged, {}};
        recording.blocks.push_back(block);
        pos += block.size() + kSeparatorSize;
    }
    return opened;
}

OpenedRecording openRecording(ByteView file) {
    const FileParts parts = splitRecordingFile(file);
    if (parts.error != ReadError::kNone) return OpenedRecording{parts.error, {}};
    return readDataPart(parts.data);
}

OpenedRecording locateRecording(ByteView file, const std::function<void(ByteView)>& passed) {
    const FileParts parts = splitRecordingFile(file, passed);
    if (parts.error != ReadError::kNone) return OpenedRecording{parts.error, {}};
    return locateDataPart(parts.data);
}

// The record header holds x at byte 0, y at 2, the delay at 4 and the span count at 8. Each span
// is a 4-byte 1-based canvas position, a 2-byte length and its bytes. pos_ and record change only
// once the whole record checks out, so a damaged record leaves the cursor at its start.
Step RecordCursor::next(RecordView& record) {
    const std::size_t size = block_.size();
    if (pos_ >= size) return Step::kEnd;
    if (size - pos_ < kRecordHeaderSize) return Step::kDamaged;
    const std::uint8_t* header = block_.data() + pos_;
    RecordView view;
    view.pointer_x = static_cast<std::int16_t>(readLe16(header));
    view.pointer_y = static_cast<std::int16_t>(readLe16(header + 2));
    view.delay_ms = static_cast<std::int32_t>(readLe32(header + 4));
    view.span_count =
        std::max(0, static_cast<int>(static_cast<std::int16_t>(readLe16(header + 8))));

    const std::size_t spans_start = pos_ + kRecordHeaderSize;
    std::size_t pos = spans_start;
    for (int i = 0; i < view.span_count; ++i) {
        if (size - pos < kSpanHeaderSize) return Step::kDamaged;
        const auto position = static_cast<std::int32_t>(readLe32(block_.data() + pos));
        const auto length = static_cast<std::int16_t>(readLe16(block_.data() + pos + 4));
        // Lengths are signed 16-bit, so 0 or a set top bit is rejected; position must exceed
        // kScreenHeaderSize so no span covers the screen header.
        if (length < 1 || position <= static_cast<std::int32_t>(kScreenHeaderSize))
            return Step::kDamaged;
        const auto first = static_cast<std::size_t>(position) - 1;
        const auto count = static_cast<std::size_t>(length);
        // Example: with canvas_bytes 1000, position 995 gives first 994 with 6 bytes left, so
        // length 6 fits and 7 is damaged; the next check keeps the span's bytes inside the block.
        if (first > canvas_bytes_ || canvas_bytes_ - first < count) return Step::kDamaged;
        if (size - pos - kSpanHeaderSize < count) return Step::kDamaged;
        pos += kSpanHeaderSize + count;
    }
    view.spans = block_.subspan(spans_start, pos - spans_start);
    pos_ = pos;
    record = view;
    return Step::kRecord;
}

// A default cursor has an empty block and gives kEnd at once, which loads the first block; a block
// holding no records is passed over the same way. Damage is sticky: every later call returns
// kDamaged without reading.
Step RecordStream::next(RecordView& record) {
    if (damaged_) return Step::kDamaged;
    for (;;) {
        const Step step = cursor_.next(record);
        if (step == Step::kRecord) {
            ++records_read_;
            return step;
        }
        if (step == Step::kDamaged || next_block_ >= recording_.blocks.size()) {
            damaged_ = step == Step::kDamaged;
            return step;
        }
        // Replacing block_ frees the bytes the previous RecordView pointed into, which is why a
        // view lasts only until the next call.
        auto block = decompressBlock(recording_.blocks[next_block_++], recording_.max_block_bytes);
        if (!block) {
            damaged_ = true;
            return Step::kDamaged;
        }
        block_ = std::move(*block);
        cursor_ = RecordCursor(block_, recording_.screen.canvas_bytes);
    }
}

ReadError validateRecords(const Recording& recording) {
    RecordStream stream(recording);
    RecordView record;
    Step step;
    while ((step = stream.next(record)) == Step::kRecord) {
    }
    // A clean end with a count other than the trailer's frame count is damage too, so a recording
    // cut short at a block boundary is caught.
    if (step == Step::kDamaged || stream.recordsRead() != recording.trailer.frame_count)
        return ReadError::kDamaged;
    return ReadError::kNone;
}

Bytes blankCanvas(const Recording& recording) {
    Bytes canvas(recording.screen.canvas_bytes, 0);
    std::memcpy(canvas.data(), recording.trailer.screen_header.data(), kScreenHeaderSize);
    return canvas;
}

void clearCanvasPixels(Bytes& canvas) {
    if (canvas.size() > kScreenHeaderSize)
        std::memset(canvas.data() + kScreenHeaderSize, 0, canvas.size() - kScreenHeaderSize);
}

// Checks no bounds itself: the record must come from RecordCursor::next, which checked each span
// against the block and the canvas; positions are 1-based, hence the - 1.
void applyRecord(const RecordView& record, std::uint8_t* canvas) {
    const std::uint8_t* p = record.spans.data();
    for (int i = 0; i < record.span_count; ++i) {
        const std::size_t first = readLe32(p) - 1;
        const std::size_t length = readLe16(p + 4);
        std::memcpy(canvas + first, p + kSpanHeaderSize, length);
        p += kSpanHeaderSize + length;
    }
}

// Replays from the blank canvas on every call, so the cost grows with frame; frame 0 or less gives
// the blank canvas.
std::optional<Bytes> rebuildScreen(const Recording& recording, std::int32_t frame) {
    Bytes canvas = blankCanvas(recording);
    RecordStream stream(recording);
    RecordView record;
    for (std::int32_t n = 0; n < frame; ++n) {
        if (stream.next(record) != Step::kRecord) return std::nullopt;
        applyRecord(record, canvas.data());
    }
    return canvas;
}

}  // namespace recording::format
