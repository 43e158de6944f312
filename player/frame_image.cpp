/*
 * Converts a snapshot, whose pixel data starts kScreenHeaderSize bytes into the canvas, into an
 * opaque QImage, filling output rows top-down while reading stored rows from the bottom, each
 * stored row_bytes apart.
 */
#include "player/frame_image.h"

namespace player {

QImage frameImage(const std::uint8_t* canvas, const recording::format::ScreenLayout& screen) {
    QImage image(screen.width_px, screen.height_px, QImage::Format_RGB32);
    if (image.isNull()) return image;
    const std::uint8_t* pixels = canvas + recording::format::kScreenHeaderSize;
    for (int y = 0; y < screen.height_px; ++y) {
        // Stored rows go bottom-up.
        const std::uint8_t* src =
            pixels + static_cast<std::size_t>(screen.height_px - 1 - y) * screen.row_bytes;
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Each stored pixel is three bytes in blue, green, red order with full alpha added, so
        // bytes 10, 20, 30 become 0xFF1E140A.
        for (int x = 0; x < screen.width_px; ++x, src += 3)
            dst[x] =
                0xFF000000u | (std::uint32_t{src[2]} << 16) | (std::uint32_t{src[1]} << 8) | src[0];
    }
    return image;
}

}  // namespace player
