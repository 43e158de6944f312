#include "imageproc/rotations.h"

#include <algorithm>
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

namespace {

// A quarter turn, a band of source columns at a time: every source row is read once per band
// (a few contiguous bytes) while the band's result rows are written side by side, which keeps
// both in the cache. result_row(x) is the stored result row that source column x fills, and
// result pixels go left to right as y goes down (left turn) or up (right turn).
template <bool kClockwise>
platform::Bytes quarterTurn(platform::ByteView snapshot, const PixelLayout& layout) {
    constexpr int kBand = 8;
    platform::Bytes result = quarterTurnResult(layout);
    const std::size_t result_row_bytes = platform::bmp::rowStride(layout.height_px);
    std::uint8_t* const result_pixels = result.data() + kHeaderSize;
    const int w = layout.width_px;
    const int h = layout.height_px;
    for (int band = 0; band < w; band += kBand) {
        const int band_end = std::min(band + kBand, w);
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* from = sourcePixel(snapshot, layout, band, y);
            const int result_column = kClockwise ? h - 1 - y : y;
            for (int x = band; x < band_end; ++x, from += 3) {
                const int result_row = kClockwise ? w - 1 - x : x;
                copyPixel(result_pixels + result_row_bytes * static_cast<std::size_t>(result_row) +
                              3 * static_cast<std::size_t>(result_column),
                          from);
            }
        }
    }
    return result;
}

}  // namespace

std::optional<platform::Bytes> rotateLeft90(platform::ByteView snapshot) {
    const auto layout = walkablePixels(snapshot);
    if (!layout) return std::nullopt;
    // Stored result row x (from the bottom) is source column x read from the top down.
    return quarterTurn<false>(snapshot, *layout);
}

std::optional<platform::Bytes> rotateRight90(platform::ByteView snapshot) {
    const auto layout = walkablePixels(snapshot);
    if (!layout) return std::nullopt;
    // Stored result row r (from the bottom) is source column W-1-r read from the bottom up.
    return quarterTurn<true>(snapshot, *layout);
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
