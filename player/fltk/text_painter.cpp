/*
 * Every measuring and drawing call checks one file-wide switch: either FLTK's Helvetica at
 * kTextSizePx through fl_width, fl_height and fl_draw, or the carried glyphs. Carried text has no
 * font to draw with, so its coverage is blended into the pixels read back from under it, which are
 * then written out again.
 */
#include "player/fltk/text_painter.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <memory>

#include "player/carried_text.h"
#include "player/fltk/player_widgets.h"

namespace player::fltk {

namespace {

// Set by useCarriedGlyphs; while false every call below goes through FLTK's fonts.
bool carried_glyphs = false;

// Blends the text's coverage onto what is already drawn under it: the pixels are read back
// from the window's drawing buffer, so the text lies on any background, as Xft's would.
void drawCarriedText(const std::string& text, int x, int y, int w, int h, Fl_Align align,
                     Fl_Color colour) {
    const TextCoverage coverage = carriedTextCoverage(text);
    if (coverage.width_px == 0) return;
    int left = x;
    // Right alone puts the text at the box's right end; with neither left nor right it is centred,
    // e.g. 40 pixels of text in a 100-pixel box starts 30 in; left, or both bits, keeps it at x.
    if (align & FL_ALIGN_RIGHT && !(align & FL_ALIGN_LEFT)) {
        left = x + w - coverage.width_px;
    } else if (!(align & FL_ALIGN_LEFT)) {
        left = x + (w - coverage.width_px) / 2;
    }
    const int top = y + (h - coverage.height_px) / 2;

    // Only what is inside the clip, the box (when it clips) and the window is read and drawn.
    int cx = left, cy = top, cw = coverage.width_px, ch = coverage.height_px;
    if (align & FL_ALIGN_CLIP) {
        const int right = std::min(cx + cw, x + w), bottom = std::min(cy + ch, y + h);
        cx = std::max(cx, x);
        cy = std::max(cy, y);
        cw = right - cx;
        ch = bottom - cy;
    }
    if (cw <= 0 || ch <= 0) return;
    int kx = 0, ky = 0, kw = 0, kh = 0;
    // The rectangle is narrowed to the current clip, then to the window's own area; an empty
    // result leaves everything as drawn.
    fl_clip_box(cx, cy, cw, ch, kx, ky, kw, kh);
    if (const Fl_Window* window = Fl_Window::current()) {
        const int right = std::min(kx + kw, window->w()), bottom = std::min(ky + kh, window->h());
        kx = std::max(kx, 0);
        ky = std::max(ky, 0);
        kw = right - kx;
        kh = bottom - ky;
    }
    if (kw <= 0 || kh <= 0) return;
    const std::unique_ptr<uchar[]> pixels(fl_read_image(nullptr, kx, ky, kw, kh, 0));
    if (!pixels) return;
    uchar red = 0, green = 0, blue = 0;
    Fl::get_color(colour, red, green, blue);
    // The coverage's origin is given relative to the read rectangle, so a clipped coverage starts
    // at a negative offset.
    blendCoverage(pixels.get(), kw, kh, coverage, left - kx, top - ky, red, green, blue);
    fl_draw_image(pixels.get(), kx, ky, kw, kh, 3, 0);
}

}  // namespace

void useCarriedGlyphs(bool carried) {
    carried_glyphs = carried;
}

bool carriedGlyphsInUse() {
    return carried_glyphs;
}

int textWidth(const std::string& text) {
    if (carried_glyphs) return carriedTextWidth(text);
    fl_font(FL_HELVETICA, kTextSizePx);
    return static_cast<int>(fl_width(text.c_str()));
}

int lineHeight() {
    if (carried_glyphs) return carried_font::kAscentPx + carried_font::kDescentPx;
    fl_font(FL_HELVETICA, kTextSizePx);
    return fl_height();
}

void drawText(const std::string& text, int x, int y, int w, int h, Fl_Align align,
              Fl_Color colour) {
    if (carried_glyphs) {
        drawCarriedText(text, x, y, w, h, align, colour);
        return;
    }
    fl_font(FL_HELVETICA, kTextSizePx);
    fl_color(colour);
    fl_draw(text.c_str(), x, y, w, h, align, nullptr, 0);
}

}  // namespace player::fltk
