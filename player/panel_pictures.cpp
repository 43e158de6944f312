/*
 * Draws the pointer and the control panel's pictures into plain RGB buffers with small raster
 * helpers. blank allocates zeroed pixels, verticalGradient paints a background, fillShape blends
 * in a shape given as an inside test with 4 x 4 supersampling, and frame adds a border.
 * buttonPicture layers a gradient, a face, a frame and a symbol in that order, so each step blends
 * over the pixels already there.
 */
#include "player/panel_pictures.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace player {

namespace {

// Channels are kept as doubles so that blends keep their fractions until put rounds them.
struct Colour {
    double r, g, b;
};
constexpr Colour rgb(std::uint32_t value) {
    return {static_cast<double>((value >> 16) & 0xFF), static_cast<double>((value >> 8) & 0xFF),
            static_cast<double>(value & 0xFF)};
}
// This is a linear blend, where t = 0 gives a and t = 1 gives b; for example, a channel going from
// 0 to 200 at t = 0.25 gives 50.
Colour mix(Colour a, Colour b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

constexpr Colour kPanelTop = rgb(0x3B5B45), kPanelBottom = rgb(0x1E3024);
constexpr Colour kPanelFrame = rgb(0x7FA886);
constexpr Colour kStripTop = rgb(0x5C8A64), kStripBottom = rgb(0x2F4F37);
constexpr Colour kSymbol = rgb(0xE8F1E4);
constexpr Colour kDisabledSymbol = rgb(0x7A857C);

// Every byte starts at 0; each caller then paints a gradient over all pixels.
RgbPicture blank(int width_px, int height_px) {
    RgbPicture picture;
    picture.width_px = width_px;
    picture.height_px = height_px;
    picture.rgb.assign(static_cast<std::size_t>(width_px) * height_px * 3, 0);
    return picture;
}

// Each channel is clamped to 0..255 and rounded, so a value slightly out of range saturates
// instead of wrapping. x and y must lie inside the picture.
void put(RgbPicture& picture, int x, int y, Colour c) {
    std::uint8_t* p = picture.rgb.data() + (static_cast<std::size_t>(y) * picture.width_px + x) * 3;
    p[0] = static_cast<std::uint8_t>(std::lround(std::clamp(c.r, 0.0, 255.0)));
    p[1] = static_cast<std::uint8_t>(std::lround(std::clamp(c.g, 0.0, 255.0)));
    p[2] = static_cast<std::uint8_t>(std::lround(std::clamp(c.b, 0.0, 255.0)));
}

Colour get(const RgbPicture& picture, int x, int y) {
    const auto p = picture.pixel(x, y);
    return {static_cast<double>(p[0]), static_cast<double>(p[1]), static_cast<double>(p[2])};
}

void verticalGradient(RgbPicture& picture, Colour top, Colour bottom) {
    for (int y = 0; y < picture.height_px; ++y) {
        // t runs from 0 on the top row to 1 on the bottom row, so a height of 5 gives 0, 0.25,
        // 0.5, 0.75 and 1. A one-row picture gets only the top colour.
        const double t = picture.height_px > 1 ? y / (picture.height_px - 1.0) : 0.0;
        for (int x = 0; x < picture.width_px; ++x) put(picture, x, y, mix(top, bottom, t));
    }
}

// Fills the shape given by inside(x, y) (in pixel units) with colour, edges smoothed by
// sampling each pixel 4 x 4 times.
void fillShape(RgbPicture& picture, Colour colour,
               const std::function<bool(double, double)>& inside) {
    for (int y = 0; y < picture.height_px; ++y) {
        for (int x = 0; x < picture.width_px; ++x) {
            int hits = 0;
            // The sample points sit at quarter-pixel centres, offset by 0.125, 0.375, 0.625 and
            // 0.875 in each direction.
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    if (inside(x + (sx + 0.5) / 4.0, y + (sy + 0.5) / 4.0)) ++hits;
            // Coverage hits / 16 blends the colour over the current pixel, so 8 hits move each
            // channel halfway. A pixel with no hits keeps its value.
            if (hits) put(picture, x, y, mix(get(picture, x, y), colour, hits / 16.0));
        }
    }
}

// A triangle with a vertical side from (base_x, top) to (base_x, bottom) and its tip at
// (tip_x, middle); it points right when tip_x > base_x.
std::function<bool(double, double)> triangle(double base_x, double tip_x, double top,
                                             double bottom) {
    return [=](double x, double y) {
        const double mid = (top + bottom) / 2, half = (bottom - top) / 2;
        // The allowed distance from the middle shrinks linearly from half the height at the base
        // to 0 at the tip. When tip_x < base_x, along still runs 0 to 1, so the triangle points
        // left.
        const double along = (x - base_x) / (tip_x - base_x);  // 0 at the base, 1 at the tip
        return along >= 0 && along <= 1 && std::fabs(y - mid) <= half * (1 - along);
    };
}

// The test is half-open: left and top are inside, while right and bottom are outside.
std::function<bool(double, double)> rect(double left, double top, double right, double bottom) {
    return [=](double x, double y) { return x >= left && x < right && y >= top && y < bottom; };
}

// A stroke of the given width from (x0, y0) to (x1, y1) with round ends.
std::function<bool(double, double)> stroke(double x0, double y0, double x1, double y1,
                                           double width) {
    return [=](double x, double y) {
        const double dx = x1 - x0, dy = y1 - y0;
        // t projects the point onto the segment, clamped to 0..1, so past either end the distance
        // is taken to that end point, which makes the ends round.
        const double t =
            std::clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        const double ex = x - (x0 + t * dx), ey = y - (y0 + t * dy);
        return ex * ex + ey * ey <= width * width / 4;
    };
}

// Coordinates are fractions of the button size s, so symbols scale with size_px; at s = 20 the
// pause bars span x 5.6 to 8.6 and 11.4 to 14.4.
void drawSymbol(RgbPicture& picture, ButtonPicture which, Colour colour, double s) {
    auto fill = [&](const std::function<bool(double, double)>& shape) {
        fillShape(picture, colour, shape);
    };
    switch (which) {
        case ButtonPicture::kPause:
            fill(rect(s * 0.28, s * 0.22, s * 0.43, s * 0.78));
            fill(rect(s * 0.57, s * 0.22, s * 0.72, s * 0.78));
            break;
        case ButtonPicture::kPlay:
            fill(triangle(s * 0.3, s * 0.78, s * 0.2, s * 0.8));
            break;
        case ButtonPicture::kFast:
            fill(triangle(s * 0.15, s * 0.5, s * 0.25, s * 0.75));
            fill(triangle(s * 0.5, s * 0.85, s * 0.25, s * 0.75));
            break;
        case ButtonPicture::kPrevious:
            fill(rect(s * 0.22, s * 0.25, s * 0.32, s * 0.75));
            // Its base is at 0.78 and its tip at 0.32, so the triangle points left, toward the bar
            // at its left.
            fill(triangle(s * 0.78, s * 0.32, s * 0.25, s * 0.75));
            break;
        case ButtonPicture::kNext:
            fill(triangle(s * 0.22, s * 0.68, s * 0.25, s * 0.75));
            fill(rect(s * 0.68, s * 0.25, s * 0.78, s * 0.75));
            break;
        case ButtonPicture::kClose:
            // The two strokes cross at the picture's centre.
            fill(stroke(s * 0.28, s * 0.28, s * 0.72, s * 0.72, s * 0.14));
            fill(stroke(s * 0.72, s * 0.28, s * 0.28, s * 0.72, s * 0.14));
            break;
    }
}

// A rounded frame one pixel wide: the corner pixels stay the background's.
void frame(RgbPicture& picture, Colour colour) {
    const int w = picture.width_px, h = picture.height_px;
    // For a width below 3 this loop draws nothing, so there is no top or bottom edge.
    for (int x = 1; x < w - 1; ++x) {
        put(picture, x, 0, colour);
        put(picture, x, h - 1, colour);
    }
    for (int y = 1; y < h - 1; ++y) {
        put(picture, 0, y, colour);
        put(picture, w - 1, y, colour);
    }
}

// Only the 11 x 19 top-left area is read from the map; all other pixels keep kClear from the
// array's value-initialisation.
PointerPicture makePointer() {
    // 'X' outline (black), 'o' fill (white), anything else transparent.
    static const char* const kArrow[] = {
        "X          ", "XX         ", "XoX        ", "XooX       ", "XoooX      ",
        "XooooX     ", "XoooooX    ", "XooooooX   ", "XoooooooX  ", "XooooooooX ",
        "XoooooXXXXX", "XooXooX    ", "XoX XooX   ", "XX  XooX   ", "X    XooX  ",
        "     XooX  ", "      XooX ", "      XooX ", "       XX  ",
    };
    PointerPicture picture;
    for (int y = 0; y < 19; ++y) {
        for (int x = 0; x < 11; ++x) {
            auto& pixel = picture.pixels[static_cast<std::size_t>(y) * PointerPicture::kSizePx + x];
            if (kArrow[y][x] == 'X') pixel = PointerPicture::kBlack;
            // Spaces and any other character leave the pixel clear.
            if (kArrow[y][x] == 'o') pixel = PointerPicture::kWhite;
        }
    }
    return picture;
}

}  // namespace

// Uses the same layout as put, with bytes at (y * width_px + x) * 3; x and y must lie inside the
// picture.
std::array<std::uint8_t, 3> RgbPicture::pixel(int x, int y) const {
    const std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * width_px + x) * 3;
    return {p[0], p[1], p[2]};
}

const PointerPicture& pointerPicture() {
    // As a function-local static, the pointer is built on the first call and shared by every later
    // one.
    static const PointerPicture picture = makePointer();
    return picture;
}

RgbPicture buttonPicture(ButtonPicture which, ButtonLook look, int size_px) {
    RgbPicture picture = blank(size_px, size_px);
    const double s = size_px;
    if (which == ButtonPicture::kClose) {
        // On the title strip: its gradient, a lighter round face while pressed.
        verticalGradient(picture, kStripTop, mix(kStripTop, kStripBottom, s / 22.0));
        if (look == ButtonLook::kPressed)
            fillShape(picture, kStripTop, [&](double x, double y) {
                return (x - s / 2) * (x - s / 2) + (y - s / 2) * (y - s / 2) <= s * s / 4;
            });
        drawSymbol(picture, which, look == ButtonLook::kDisabled ? kDisabledSymbol : kSymbol, s);
        return picture;
    }
    struct Look {
        Colour face, border, symbol;
    };
    static const Look kLooks[] = {
        {rgb(0x2F4F37), rgb(0x7FA886), kSymbol},          // up
        {rgb(0x5C8A64), rgb(0xA9CCAE), kSymbol},          // pressed
        {rgb(0x26332A), rgb(0x3E4E42), kDisabledSymbol},  // disabled: dim, low contrast
    };
    // kLooks is indexed by the ButtonLook value, so its rows must stay in the enum's order: up,
    // pressed, disabled.
    const Look& colours = kLooks[static_cast<int>(look)];
    // The panel's colour around the rounded corners.
    verticalGradient(picture, mix(kPanelTop, kPanelBottom, 0.27),
                     mix(kPanelTop, kPanelBottom, 0.43));
    // The face covers everything except the outer one-pixel ring. frame then paints that ring
    // except its corners, which keep the gradient.
    fillShape(picture, colours.face, rect(1, 1, s - 1, s - 1));
    frame(picture, colours.border);
    // The symbol comes last so that it blends over the face.
    drawSymbol(picture, which, colours.symbol, s);
    return picture;
}

RgbPicture panelBackground(int width_px, int height_px) {
    RgbPicture picture = blank(width_px, height_px);
    verticalGradient(picture, kPanelTop, kPanelBottom);
    // Unlike frame, this border also covers the corner pixels, so the background's corners stay
    // square.
    for (int x = 0; x < width_px; ++x) {
        put(picture, x, 0, kPanelFrame);
        put(picture, x, height_px - 1, kPanelFrame);
    }
    for (int y = 0; y < height_px; ++y) {
        put(picture, 0, y, kPanelFrame);
        put(picture, width_px - 1, y, kPanelFrame);
    }
    return picture;
}

// It uses the same strip colours as the close button's gradient, so changing kStripTop or
// kStripBottom changes both pictures.
RgbPicture titleStrip(int width_px, int height_px) {
    RgbPicture picture = blank(width_px, height_px);
    verticalGradient(picture, kStripTop, kStripBottom);
    return picture;
}

}  // namespace player
