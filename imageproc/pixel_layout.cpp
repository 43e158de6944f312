/*
 * Reads a snapshot's header and its pixel-data size field and derives the row length from them. It
 * turns down any snapshot whose rows are shorter than their pixels or would run past the buffer.
 */
#include "imageproc/pixel_layout.h"

#include "platform/bmp.h"

namespace imageproc {

std::optional<PixelLayout> walkablePixels(platform::ByteView snapshot) {
    const auto header = platform::bmp::readHeader(snapshot);
    if (!header || header->bits_per_pixel != 24) return std::nullopt;
    if (header->width_px <= 0 || header->height_px <= 0) return std::nullopt;
    const auto data_bytes =
        static_cast<std::int32_t>(platform::readLe32(snapshot.data() + kPixelDataSizeOffset));
    if (data_bytes <= 0) return std::nullopt;

    PixelLayout layout;
    layout.width_px = header->width_px;
    layout.height_px = header->height_px;
    layout.data_bytes = static_cast<std::uint32_t>(data_bytes);
    // The row length comes from the size field, not from the width: a snapshot 3 pixels wide and 2
    // rows high with a size field of 24 gives 12-byte rows, 9 pixel bytes and padding 3.
    layout.row_bytes = static_cast<std::size_t>(data_bytes / header->height_px);
    const std::size_t pixel_bytes = 3 * static_cast<std::size_t>(layout.width_px);
    if (layout.row_bytes < pixel_bytes) return std::nullopt;
    // The rows the field describes lie inside the buffer (so does a result built that size).
    if (layout.data_bytes > snapshot.size() - platform::bmp::kHeaderSize) return std::nullopt;
    return layout;
}

}  // namespace imageproc
