#include "imageproc/rotations.h"

#include <cstring>

#include "imageproc/pixel_layout.h"
#include "platform/bmp.h"

namespace imageproc::pixels {
namespace {

using platform::bmp::kHeaderSize;

// Source pixel (x, y), counted from the top-left as the user sees it.
const std::uint8_t* sourcePixel(platform::ByteView snapshot, const PixelLayout& layout, int x,
                                int y) {
    return snapshot.data() + kHeaderSize +
           layout.row_bytes * static_cast<std::size_t>(layout.height_px - 1 - y) +
           3 * static_cast<std::size_t>(x);
}

void copyPixel(std::uint8_t* to, const std::uint8_t* from) {
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

// A zero-filled H x W result with its header; the pixels are filled in by the caller.
platform::Bytes quarterTurnResult(const PixelLayout& source) {
    return platform::bmp::blankSnapshot(source.height_px, source.width_px);
}

}  // namespace

std::optional<platform::Bytes> rotateLeft90(platform::ByteView snapshot) {
    const auto layout = walkablePixels(snapshot);
    if (!layout) return std::nullopt;
    platform::Bytes result = quarterTurnResult(*layout);
    const std::size_t result_row_bytes = platform::bmp::rowStride(layout->height_px);
    // Stored result row x (from the bottom) is source column x read from the top down.
    for (int x = 0; x < layout->width_px; ++x) {
        std::uint8_t* to =
            result.data() + kHeaderSize + result_row_bytes * static_cast<std::size_t>(x);
        for (int y = 0; y < layout->height_px; ++y, to += 3)
            copyPixel(to, sourcePixel(snapshot, *layout, x, y));
    }
    return result;
}

std::optional<platform::Bytes> rotateRight90(platform::ByteView snapshot) {
    const auto layout = walkablePixels(snapshot);
    if (!layout) return std::nullopt;
    platform::Bytes result = quarterTurnResult(*layout);
    const std::size_t result_row_bytes = platform::bmp::rowStride(layout->height_px);
    // Stored result row r (from the bottom) is source column W-1-r read from the bottom up.
    for (int r = 0; r < layout->width_px; ++r) {
        const int x = layout->width_px - 1 - r;
        std::uint8_t* to =
            result.data() + kHeaderSize + result_row_bytes * static_cast<std::size_t>(r);
        for (int y = layout->height_px - 1; y >= 0; --y, to += 3)
            copyPixel(to, sourcePixel(snapshot, *layout, x, y));
    }
    return result;
}

std::optional<platform::Bytes> rotate180(platform::ByteView snapshot) {
    const auto layout = walkablePixels(snapshot);
    if (!layout) return std::nullopt;
    platform::Bytes result(kHeaderSize + layout->data_bytes, 0);
    std::memcpy(result.data(), snapshot.data(), kHeaderSize);
    // Stored result row j is source stored row H-1-j, its pixels right to left.
    for (int j = 0; j < layout->height_px; ++j) {
        std::uint8_t* to =
            result.data() + kHeaderSize + layout->row_bytes * static_cast<std::size_t>(j);
        const std::uint8_t* from_row =
            snapshot.data() + kHeaderSize +
            layout->row_bytes * static_cast<std::size_t>(layout->height_px - 1 - j);
        for (int i = layout->width_px - 1; i >= 0; --i, to += 3)
            copyPixel(to, from_row + 3 * static_cast<std::size_t>(i));
    }
    return result;
}

}  // namespace imageproc::pixels
