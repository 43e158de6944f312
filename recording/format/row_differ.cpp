/*
 * Finds, for each pixel row, the first and last bytes where two snapshots differ, and appends that
 * stretch to a frame buffer as a span. firstDifference and lastDifference compare eight bytes at a
 * time through unaligned memcpy loads, then finish with a byte loop. They place a difference
 * inside a word by counting the zeros at the low or high end of the xor. findChangedStretch runs
 * the backward scan only after the forward scan has found something, and passes its offset as the
 * floor.
 */
#include "recording/format/row_differ.h"

#include <bit>
#include <cstring>
#include <stdexcept>

namespace recording::format {
namespace {

// Eight bytes at a time; the byte order of the loaded words is little-endian on every
// platform we build for, so the lowest set bit of the xor is the first differing byte.
static_assert(std::endian::native == std::endian::little);

std::uint64_t load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

std::optional<std::size_t> firstDifference(const std::uint8_t* a, const std::uint8_t* b,
                                           std::size_t length) {
    std::size_t i = 0;
    // For example, if the first difference is byte 2 of a word, the xor's lowest set bit lies in
    // bits 16 to 23, so countr_zero / 8 = 2 and the result is i + 2.
    for (; i + 8 <= length; i += 8) {
        if (const std::uint64_t x = load64(a + i) ^ load64(b + i))
            return i + static_cast<std::size_t>(std::countr_zero(x)) / 8;
    }
    // Handles the last length % 8 bytes, which cannot fill a whole word.
    for (; i < length; ++i)
        if (a[i] != b[i]) return i;
    return std::nullopt;
}

// The highest differing offset, knowing that one exists at or after `floor`.
std::size_t lastDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t length,
                           std::size_t floor) {
    std::size_t end = length;
    // Each word covers [end - 8, end) and must lie wholly at or after floor. For example, a
    // difference only in byte 5 sets bits 40 to 47, so countl_zero / 8 = 2 and the result is end -
    // 8 + 7 - 2 = end - 3.
    while (end >= floor + 8) {
        if (const std::uint64_t x = load64(a + end - 8) ^ load64(b + end - 8))
            return end - 8 + 7 - static_cast<std::size_t>(std::countl_zero(x)) / 8;
        end -= 8;
    }
    while (end > floor) {
        --end;
        if (a[end] != b[end]) return end;
    }
    // Byte floor is known to differ, so reaching it means no later byte does.
    return floor;
}

}  // namespace

std::optional<ChangedStretch> findChangedStretch(const std::uint8_t* previous,
                                                 const std::uint8_t* current, std::size_t length) {
    const auto first = firstDifference(previous, current, length);
    if (!first) return std::nullopt;
    return ChangedStretch{*first, lastDifference(previous, current, length, *first)};
}

int appendChangedRows(ByteView previous, ByteView current, const ScreenLayout& screen,
                      FrameBuffer& buffer, const FrameBuffer::FlushSink& flush) {
    // Checked before any row is read, so a short snapshot never gets read past its end.
    if (previous.size() < screen.canvas_bytes || current.size() < screen.canvas_bytes)
        throw std::invalid_argument("snapshot smaller than the recorded screen");
    // Only the W * 3 pixel bytes of a row are compared; the row's padding is skipped.
    const std::size_t pixel_bytes = static_cast<std::size_t>(screen.width_px) * 3;
    int spans = 0;
    for (std::int32_t row = 0; row < screen.height_px; ++row) {
        const std::size_t start =
            kScreenHeaderSize + static_cast<std::size_t>(row) * screen.row_bytes;
        const auto stretch =
            findChangedStretch(previous.data() + start, current.data() + start, pixel_bytes);
        if (!stretch) continue;
        const std::size_t offset = start + stretch->first;
        // The offset counts from the start of the snapshot, header included, and +1 turns it into
        // the file's 1-based position.
        buffer.appendSpan(static_cast<std::int32_t>(offset + 1), current.data() + offset,
                          stretch->last - stretch->first + 1, flush);
        ++spans;
    }
    return spans;
}

}  // namespace recording::format
