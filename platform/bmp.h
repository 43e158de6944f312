// The 24-bit BMP snapshot layout every module relies on: a 54-byte header, then
// blue-green-red rows stored bottom-up, each padded with zeros to a multiple of 4 bytes.
// Pure functions over byte buffers; no Qt here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/bytes.h"

namespace platform::bmp {

inline constexpr std::size_t kHeaderSize = 54;
inline constexpr std::size_t kFileHeaderSize = 14;

// Bytes one stored row occupies: width * 3 rounded up to a multiple of 4.
constexpr std::size_t rowStride(std::int64_t width_px) {
    return static_cast<std::size_t>((width_px * 3 + 3) / 4 * 4);
}
constexpr std::size_t fileSize(std::int64_t width_px, std::int64_t height_px) {
    return kHeaderSize + rowStride(width_px) * static_cast<std::size_t>(height_px);
}

// Writes the 54-byte header of a width x height snapshot into out[0..53].
void writeHeader(std::uint8_t* out, std::int32_t width_px, std::int32_t height_px);

// A zero-filled snapshot of the given size with its header filled in.
Bytes blankSnapshot(std::int32_t width_px, std::int32_t height_px);

// Builds a snapshot from top-down rows of 32-bit pixels laid out B, G, R, X in memory
// (the layout of an X11 ZPixmap at depth 24 and of QImage::Format_RGB32).
Bytes fromBgrx(const std::uint8_t* pixels, std::int32_t width_px, std::int32_t height_px,
               std::size_t bytes_per_line);

// Same, into an existing buffer that already has the right size (no allocation on hot paths).
void fillFromBgrx(std::uint8_t* snapshot, const std::uint8_t* pixels, std::int32_t width_px,
                  std::int32_t height_px, std::size_t bytes_per_line);

struct Header {
    std::int32_t width_px = 0;
    std::int32_t height_px = 0;  // positive: bottom-up
    std::uint16_t bits_per_pixel = 0;
    std::uint32_t pixel_offset = 0;
};

// Reads the header of a BMP file; nullopt when it is too short or not "BM".
std::optional<Header> readHeader(ByteView file);

// The picture size a BMP file's headers declare (either header kind; height is negative for
// top-down rows), with its bits per pixel and coding; nullopt when the file is too short.
struct DeclaredPicture {
    std::int64_t width_px = 0;
    std::int64_t height_px = 0;
    std::uint32_t bits_per_pixel = 0;
    std::uint32_t coding = 0;  // 0 none, 1 RLE8, 2 RLE4, 3 bit fields, ...
    std::uint64_t pixel_offset = 0;
};
std::optional<DeclaredPicture> declaredPicture(ByteView file);

// Whether a BMP file holds every pixel its headers promise: an uncompressed picture its whole
// pixel array, a run-length coded one (8 or 4 bits) runs that give every pixel inside the
// file. False for a file too short for its own headers. Other codings are left to the
// decoder.
bool holdsAllPixelData(ByteView file);

}  // namespace platform::bmp
