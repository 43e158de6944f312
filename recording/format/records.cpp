/*
 * Encodes frame records and recording trailers into their little-endian byte form, decodes a
 * trailer back, and works out the snapshot layout that a screen size or a trailer's header
 * implies. appendRecord sizes its output once with encodedSize and then writes the header and
 * spans in place, so the two must agree on the layout. screenLayoutOf checks a trailer's BMP
 * header before handing off to layoutFor. isRecordableScreen and largestRecordSize give the
 * recorder its size limits.
 */
#include "recording/format/records.h"

#include <bit>
#include <cstring>

#include "platform/bmp.h"
#include "recording/format/frame_buffer.h"
#include "recording/format/playback_memory.h"

namespace recording::format {

using platform::readLe16;
using platform::readLe32;
using platform::writeLe16;
using platform::writeLe32;

std::size_t encodedSize(const FrameRecord& record) {
    std::size_t size = kRecordHeaderSize;
    // Each span adds its head and its data bytes, so a record with spans of 6 and 9 bytes takes
    // kRecordHeaderSize + 2 * kSpanHeaderSize + 15.
    for (const RowSpan& span : record.spans) size += kSpanHeaderSize + span.data.size();
    return size;
}

void appendRecord(const FrameRecord& record, Bytes& out) {
    const std::size_t start = out.size();
    // Grows out once to its final size and fills the new tail through a raw pointer; bytes before
    // start are kept, so records can be appended back to back.
    out.resize(start + encodedSize(record));
    std::uint8_t* p = out.data() + start;
    // Header fields sit at offsets 0, 2, 4 and 8: pointer x, pointer y, delay, span count. Each
    // value keeps only the low bits of its field width, and signed values keep their bit pattern.
    writeLe16(p, static_cast<std::uint16_t>(record.pointer_x));
    writeLe16(p + 2, static_cast<std::uint16_t>(record.pointer_y));
    writeLe32(p + 4, static_cast<std::uint32_t>(record.delay_ms));
    writeLe16(p + 8, static_cast<std::uint16_t>(record.spans.size()));
    p += kRecordHeaderSize;
    for (const RowSpan& span : record.spans) {
        writeLe32(p, static_cast<std::uint32_t>(span.position));
        writeLe16(p + 4, static_cast<std::uint16_t>(span.data.size()));
        // memcpy must not be given the pointer of an empty vector, even with a zero length.
        if (!span.data.empty())
            std::memcpy(p + kSpanHeaderSize, span.data.data(), span.data.size());
        p += kSpanHeaderSize + span.data.size();
    }
}

Bytes encodeRecord(const FrameRecord& record) {
    Bytes out;
    appendRecord(record, out);
    return out;
}

// Trailer layout: frame count at 0, the double's 8 bytes at 4 as two 32-bit halves with the low
// half first, and the screen header from 12 to the end.
std::array<std::uint8_t, kTrailerSize> encodeTrailer(const RecordingTrailer& trailer) {
    std::array<std::uint8_t, kTrailerSize> out{};
    writeLe32(out.data(), static_cast<std::uint32_t>(trailer.frame_count));
    // bit_cast keeps the exact IEEE bits of the time, so decodeTrailer gets back the same double.
    const auto time_bits = std::bit_cast<std::uint64_t>(trailer.finishing_time);
    writeLe32(out.data() + 4, static_cast<std::uint32_t>(time_bits));
    writeLe32(out.data() + 8, static_cast<std::uint32_t>(time_bits >> 32));
    std::memcpy(out.data() + 12, trailer.screen_header.data(), kScreenHeaderSize);
    return out;
}

std::optional<RecordingTrailer> decodeTrailer(ByteView bytes) {
    // Any length other than exactly kTrailerSize is rejected, whether shorter or longer.
    if (bytes.size() != kTrailerSize) return std::nullopt;
    RecordingTrailer trailer;
    trailer.frame_count = static_cast<std::int32_t>(readLe32(bytes.data()));
    const std::uint64_t time_bits =
        readLe32(bytes.data() + 4) | (std::uint64_t{readLe32(bytes.data() + 8)} << 32);
    trailer.finishing_time = std::bit_cast<double>(time_bits);
    std::memcpy(trailer.screen_header.data(), bytes.data() + 12, kScreenHeaderSize);
    return trailer;
}

ScreenLayout layoutFor(std::int32_t width_px, std::int32_t height_px) {
    ScreenLayout layout;
    layout.width_px = width_px;
    layout.height_px = height_px;
    // For example, W = 3 gives 9 pixel bytes, rounded up to 12. With H = 2 that makes 54 + 24 = 78
    // canvas bytes.
    layout.row_bytes = platform::bmp::rowStride(width_px);
    layout.canvas_bytes =
        kScreenHeaderSize + layout.row_bytes * static_cast<std::size_t>(height_px);
    return layout;
}

std::optional<ScreenLayout> screenLayoutOf(const RecordingTrailer& trailer) {
    const std::uint8_t* header = trailer.screen_header.data();
    // Width, height and bit count sit at the usual BMP info-header offsets. A negative height,
    // which marks a top-down bitmap, fails the < 1 check.
    const auto width_px = static_cast<std::int32_t>(readLe32(header + 18));
    const auto height_px = static_cast<std::int32_t>(readLe32(header + 22));
    const std::uint16_t bits_per_pixel = readLe16(header + 28);
    if (width_px < 1 || height_px < 1 || bits_per_pixel != 24) return std::nullopt;
    // Compare before multiplying, so that no product can overflow.
    const std::size_t row_bytes = platform::bmp::rowStride(width_px);
    // row_bytes is at least 4 here, because the width is at least 1, so the division is defined.
    if (static_cast<std::size_t>(height_px) > (kMaxCanvasBytes - kScreenHeaderSize) / row_bytes)
        return std::nullopt;
    return layoutFor(width_px, height_px);
}

bool isRecordableScreen(std::int32_t width_px, std::int32_t height_px) {
    if (width_px < 1 || height_px < 1) return false;
    if (width_px > kMaxScreenWidthPx || height_px > kMaxScreenHeightPx) return false;
    // The playback-memory plan is consulted only after the plain size limits pass, and the screen
    // counts as recordable only when that plan fits.
    if (layoutFor(width_px, height_px).canvas_bytes > kMaxCanvasBytes) return false;
    return planPlaybackMemory(layoutFor(width_px, height_px),
                              frameBufferCapacity(width_px, height_px))
        .fits;
}

// Every row is one span of all W * 3 pixel bytes, with no row padding. For example, a 2 x 2 screen
// gives kRecordHeaderSize + 2 * (kSpanHeaderSize + 6).
std::size_t largestRecordSize(std::int32_t width_px, std::int32_t height_px) {
    return kRecordHeaderSize + static_cast<std::size_t>(height_px) *
                                   (kSpanHeaderSize + static_cast<std::size_t>(width_px) * 3);
}

}  // namespace recording::format
