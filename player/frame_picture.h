// The rebuilt screen as a picture to draw: top-down RGB, three bytes per pixel, rows without
// padding. Shared and immutable, so that the worker hands a frame to the GUI thread without a
// copy and the GUI thread draws it whenever it likes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "recording/format/records.h"

namespace player {

struct FramePicture {
    int width_px = 0;
    int height_px = 0;
    std::shared_ptr<const std::vector<std::uint8_t>> rgb;  // width_px * height_px * 3 bytes

    bool empty() const { return !rgb; }
    const std::uint8_t* data() const { return rgb ? rgb->data() : nullptr; }
    // Red, green, blue of one pixel; the picture must hold it.
    std::array<std::uint8_t, 3> pixel(int x, int y) const;
    // Same size and the same pixels.
    bool samePixels(const FramePicture& other) const;
};

// The picture of a snapshot (24-bit, bottom-up, rows padded to 4). Safe on any thread.
FramePicture framePicture(const std::uint8_t* canvas,
                          const recording::format::ScreenLayout& screen);

}  // namespace player
