// Where the pixels of a 24-bit BMP snapshot lie for the pixel routines: stored rows of
// row_bytes each from byte offset 54, the bottom row first, blue-green-red per pixel. The row
// length comes from the pixel-data size field, as the snapshot's own record of its layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/bytes.h"

namespace imageproc {

inline constexpr std::size_t kPixelDataSizeOffset = 34;  // biSizeImage
inline constexpr std::size_t kFileSizeOffset = 2;        // bfSize

struct PixelLayout {
    int width_px = 0;
    int height_px = 0;             // rows stored bottom-up
    std::size_t row_bytes = 0;     // trunc(pixel-data size / height), padding included
    std::uint32_t data_bytes = 0;  // the pixel-data size field
    std::size_t padding() const { return row_bytes - 3 * static_cast<std::size_t>(width_px); }
};

// The layout of a snapshot the routines can walk without leaving its bytes, or nullopt: a
// buffer shorter than the header, not "BM", not 24 bits per pixel, a side of 0 or below (top-down
// rows included), a pixel-data size of 0 or below, rows shorter than width * 3, or
// a pixel-data size larger than the bytes that follow the header.
std::optional<PixelLayout> walkablePixels(platform::ByteView snapshot);

}  // namespace imageproc
