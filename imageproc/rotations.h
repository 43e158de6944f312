// Quarter and half turns of a 24-bit BMP snapshot, as pure functions: each builds a new
// snapshot with the pixels moved and every padding byte zero. A quarter turn of a W x H picture
// is H x W with its header made for that size (file size and pixel-data size included); a half
// turn keeps the source's header byte for byte. A snapshot that cannot be walked safely
// (see walkablePixels) gives nullopt: the caller leaves its picture as it is.
#pragma once

#include <optional>

#include "platform/bytes.h"

namespace imageproc::pixels {

// 90 degrees counter-clockwise: the source's top-left corner ends at the bottom-left.
std::optional<platform::Bytes> rotateLeft90(platform::ByteView snapshot);
// 90 degrees clockwise: the source's top-left corner ends at the top-right.
std::optional<platform::Bytes> rotateRight90(platform::ByteView snapshot);
// 180 degrees: the source's top-left corner ends at the bottom-right.
std::optional<platform::Bytes> rotate180(platform::ByteView snapshot);

}  // namespace imageproc::pixels
