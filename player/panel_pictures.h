// The player's own pictures, made in plain pixel code at start: the recorded mouse pointer and
// the pictures of the control panel (background, title strip, buttons in their looks).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace player {

// Top-down RGB, three bytes per pixel, rows without padding.
struct RgbPicture {
    int width_px = 0;
    int height_px = 0;
    std::vector<std::uint8_t> rgb;
    std::array<std::uint8_t, 3> pixel(int x, int y) const;
};

// The arrow pointer drawn at the recorded pointer position: 32 x 32 with the arrow, white
// with a black outline, 11 x 19 pixels in the top-left corner; tip (the hot spot) at (0, 0);
// the rest transparent.
struct PointerPicture {
    static constexpr int kSizePx = 32;
    enum Pixel : std::uint8_t { kClear, kBlack, kWhite };
    std::array<Pixel, kSizePx * kSizePx> pixels{};
    Pixel at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * kSizePx + x]; }
};
const PointerPicture& pointerPicture();

enum class ButtonPicture { kPause, kPlay, kFast, kPrevious, kNext, kClose };
// Disabled buttons are drawn dim and grey, so that they read as not available.
enum class ButtonLook { kUp, kPressed, kDisabled };
// A whole button of size_px x size_px: its face, frame and symbol. The close button has no
// face of its own: it lies on the title strip, whose colours it takes.
RgbPicture buttonPicture(ButtonPicture which, ButtonLook look, int size_px);
// 标签7: the panel's background, a dark green gradient with a light frame.
RgbPicture panelBackground(int width_px, int height_px);
// 标签6 and 标签3: the title strip's gradient (the title text is drawn over it).
RgbPicture titleStrip(int width_px, int height_px);

}  // namespace player
