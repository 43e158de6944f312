/*
 * Builds and reads FramePicture values. framePicture copies a bottom-up blue-green-red snapshot
 * into one shared top-down RGB buffer, pixel indexes that buffer at three bytes per pixel, and
 * samePixels compares two pictures by size and then byte for byte.
 */
#include "player/frame_picture.h"

namespace player {

std::array<std::uint8_t, 3> FramePicture::pixel(int x, int y) const {
    // The offset is (y * width_px + x) * 3; for example, (2, 1) in a 4-wide picture starts at byte
    // 18. x and y must lie inside the picture.
    const std::uint8_t* p = data() + (static_cast<std::size_t>(y) * width_px + x) * 3;
    return {p[0], p[1], p[2]};
}

bool FramePicture::samePixels(const FramePicture& other) const {
    if (width_px != other.width_px || height_px != other.height_px) return false;
    // Two pictures of equal size count as the same when both lack a buffer; if only one lacks it,
    // they differ.
    if (!rgb || !other.rgb) return !rgb && !other.rgb;
    return *rgb == *other.rgb;
}

FramePicture framePicture(const std::uint8_t* canvas,
                          const recording::format::ScreenLayout& screen) {
    const auto width = static_cast<std::size_t>(screen.width_px);
    const auto height = static_cast<std::size_t>(screen.height_px);
    auto rgb = std::make_shared<std::vector<std::uint8_t>>(width * height * 3);
    const std::uint8_t* pixels = canvas + recording::format::kScreenHeaderSize;
    std::uint8_t* dst = rgb->data();
    for (std::size_t y = 0; y < height; ++y) {
        // Stored rows go bottom-up, and each pixel is blue, green, red.
        const std::uint8_t* src = pixels + (height - 1 - y) * screen.row_bytes;
        for (std::size_t x = 0; x < width; ++x, src += 3, dst += 3) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
        }
    }
    return FramePicture{screen.width_px, screen.height_px, std::move(rgb)};
}

}  // namespace player
