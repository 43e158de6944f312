#include "platform/bmp.h"

#include <cstring>

namespace platform::bmp {

void writeHeader(std::uint8_t* out, std::int32_t width_px, std::int32_t height_px) {
    const auto image_size = static_cast<std::uint32_t>(rowStride(width_px) * height_px);
    std::memset(out, 0, kHeaderSize);
    out[0] = 'B';
    out[1] = 'M';
    writeLe32(out + 2, static_cast<std::uint32_t>(kHeaderSize) + image_size);
    writeLe32(out + 10, static_cast<std::uint32_t>(kHeaderSize));
    writeLe32(out + 14, 40);
    writeLe32(out + 18, static_cast<std::uint32_t>(width_px));
    writeLe32(out + 22, static_cast<std::uint32_t>(height_px));
    writeLe16(out + 26, 1);
    writeLe16(out + 28, 24);
    writeLe32(out + 34, image_size);
    // 3780 pixels per metre is 96 dpi, what screen snapshots usually carry.
    writeLe32(out + 38, 3780);
    writeLe32(out + 42, 3780);
}

Bytes blankSnapshot(std::int32_t width_px, std::int32_t height_px) {
    if (width_px < 0) width_px = 0;
    if (height_px < 0) height_px = 0;
    Bytes out(fileSize(width_px, height_px), 0);
    writeHeader(out.data(), width_px, height_px);
    return out;
}

void fillFromBgrx(std::uint8_t* snapshot, const std::uint8_t* pixels, std::int32_t width_px,
                  std::int32_t height_px, std::size_t bytes_per_line) {
    writeHeader(snapshot, width_px, height_px);
    const std::size_t stride = rowStride(width_px);
    const std::size_t pad = stride - static_cast<std::size_t>(width_px) * 3;
    std::uint8_t* dst = snapshot + kHeaderSize;
    for (std::int32_t stored = 0; stored < height_px; ++stored) {
        const std::uint8_t* src =
            pixels + bytes_per_line * static_cast<std::size_t>(height_px - 1 - stored);
        for (std::int32_t x = 0; x < width_px; ++x) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            dst += 3;
            src += 4;
        }
        for (std::size_t i = 0; i < pad; ++i) *dst++ = 0;
    }
}

Bytes fromBgrx(const std::uint8_t* pixels, std::int32_t width_px, std::int32_t height_px,
               std::size_t bytes_per_line) {
    Bytes out(fileSize(width_px, height_px));
    fillFromBgrx(out.data(), pixels, width_px, height_px, bytes_per_line);
    return out;
}

std::optional<Header> readHeader(ByteView file) {
    if (file.size() < kHeaderSize || file[0] != 'B' || file[1] != 'M') return std::nullopt;
    Header h;
    h.pixel_offset = readLe32(file.data() + 10);
    h.width_px = static_cast<std::int32_t>(readLe32(file.data() + 18));
    h.height_px = static_cast<std::int32_t>(readLe32(file.data() + 22));
    h.bits_per_pixel = readLe16(file.data() + 28);
    return h;
}

}  // namespace platform::bmp
