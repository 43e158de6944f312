// Small BMP snapshots for the pixel routines' tests: built from pixels given top-down, read
// back by (x, y) from the top-left, with the row padding filled with a marker byte so that a
// test sees whether a routine touched it.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "platform/bmp.h"
#include "platform/bytes.h"

namespace testing_support {

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
    bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& p) {
    return out << "(" << p.r << ", " << p.g << ", " << p.b << ")";
}

inline constexpr std::uint8_t kPaddingMarker = 0xAB;

inline std::size_t pixelOffset(int width_px, int height_px, int x, int y) {
    return platform::bmp::kHeaderSize +
           platform::bmp::rowStride(width_px) * static_cast<std::size_t>(height_px - 1 - y) +
           3 * static_cast<std::size_t>(x);
}

// pixels: width x height, row by row from the top.
inline platform::Bytes snapshotOf(int width_px, int height_px, const std::vector<Rgb>& pixels,
                                  std::uint8_t padding = kPaddingMarker) {
    platform::Bytes bmp = platform::bmp::blankSnapshot(width_px, height_px);
    const std::size_t stride = platform::bmp::rowStride(width_px);
    for (int row = 0; row < height_px; ++row)
        for (std::size_t i = 3 * static_cast<std::size_t>(width_px); i < stride; ++i)
            bmp[platform::bmp::kHeaderSize + stride * static_cast<std::size_t>(row) + i] = padding;
    for (int y = 0; y < height_px; ++y)
        for (int x = 0; x < width_px; ++x) {
            const Rgb& p = pixels[static_cast<std::size_t>(y * width_px + x)];
            std::uint8_t* at = bmp.data() + pixelOffset(width_px, height_px, x, y);
            at[0] = static_cast<std::uint8_t>(p.b);
            at[1] = static_cast<std::uint8_t>(p.g);
            at[2] = static_cast<std::uint8_t>(p.r);
        }
    return bmp;
}

inline Rgb pixelAt(const platform::Bytes& bmp, int width_px, int height_px, int x, int y) {
    const std::uint8_t* at = bmp.data() + pixelOffset(width_px, height_px, x, y);
    return {at[2], at[1], at[0]};
}

// Every padding byte of every row.
inline std::vector<std::uint8_t> paddingBytes(const platform::Bytes& bmp, int width_px,
                                              int height_px) {
    std::vector<std::uint8_t> out;
    const std::size_t stride = platform::bmp::rowStride(width_px);
    for (int row = 0; row < height_px; ++row)
        for (std::size_t i = 3 * static_cast<std::size_t>(width_px); i < stride; ++i)
            out.push_back(
                bmp[platform::bmp::kHeaderSize + stride * static_cast<std::size_t>(row) + i]);
    return out;
}

// A picture whose every pixel differs from its neighbours (for turns and flips).
inline std::vector<Rgb> distinctPixels(int width_px, int height_px) {
    std::vector<Rgb> pixels;
    for (int y = 0; y < height_px; ++y)
        for (int x = 0; x < width_px; ++x)
            pixels.push_back({x * 20 % 256, y * 30 % 256, (x + y * width_px) % 256});
    return pixels;
}

}  // namespace testing_support
