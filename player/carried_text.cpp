/*
 * Lays a UTF-8 text out on one line with the glyph table in carried_font and turns it into an
 * alpha coverage bitmap. utf8CodePoints decodes the bytes first. carriedGlyph then finds each code
 * point by binary search, so it relies on kGlyphs being sorted by code_point. Width and coverage
 * both sum the same advances: a glyph's advance_px, or a fixed 12 pixels with an outlined box when
 * a code point has no glyph. blendCoverage mixes a colour into an RGB buffer by that coverage and
 * clips to the buffer.
 */
#include "player/carried_text.h"

#include <algorithm>

namespace player {

namespace {

using carried_font::Glyph;

// The box shown for a character that is not carried, as wide as a Chinese character.
constexpr int kMissingAdvancePx = 12;

// This advance must match the pen step in carriedTextCoverage, so that carriedTextWidth equals the
// width of the bitmap.
int advanceOf(char32_t point) {
    const Glyph* glyph = carriedGlyph(point);
    return glyph ? glyph->advance_px : kMissingAdvancePx;
}

// Outlines columns pen_x+1 to pen_x+10 of the 12-pixel cell, from 2 rows below the top of the
// ascent down to the baseline row. For example, pen_x 24 gives a box over columns 25 to 34.
void drawMissingBox(TextCoverage& coverage, int pen_x) {
    const int left = pen_x + 1, right = pen_x + kMissingAdvancePx - 2;
    const int top = coverage.baseline_px - carried_font::kAscentPx + 2;
    const int bottom = coverage.baseline_px;
    for (int x = left; x <= right; ++x)
        for (int y : {top, bottom})
            coverage.alpha[static_cast<std::size_t>(y * coverage.width_px + x)] = 255;
    for (int y = top; y <= bottom; ++y)
        for (int x : {left, right})
            coverage.alpha[static_cast<std::size_t>(y * coverage.width_px + x)] = 255;
}

}  // namespace

// std::lower_bound returns the first glyph whose code_point is not below the one asked for. The
// equality test turns a near miss into nullptr.
const Glyph* carriedGlyph(char32_t code_point) {
    const Glyph* end = carried_font::kGlyphs + carried_font::kGlyphCount;
    const Glyph* found = std::lower_bound(
        carried_font::kGlyphs, end, code_point,
        [](const Glyph& glyph, char32_t point) { return glyph.code_point < point; });
    return found != end && found->code_point == code_point ? found : nullptr;
}

// A lead byte below 0x80 is one byte, 110xxxxx starts two, 1110xxxx three and 11110xxx four.
// Anything else, such as a stray continuation byte, gets length 0 and is invalid. An invalid or
// truncated sequence yields U+FFFD and moves on by one byte, so decoding resyncs at the next byte.
// For example, a trailing "E4 B8" gives two U+FFFD: E4 needs 3 bytes but only 2 remain, and B8 is
// a continuation byte.
std::u32string utf8CodePoints(std::string_view utf8) {
    std::u32string points;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int length = lead < 0x80           ? 1
                           : (lead >> 5) == 0x6  ? 2
                           : (lead >> 4) == 0xE  ? 3
                           : (lead >> 3) == 0x1E ? 4
                                                 : 0;
        char32_t point = length == 1   ? lead
                         : length == 2 ? lead & 0x1F
                         : length == 3 ? lead & 0x0F
                                       : lead & 0x07;
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= utf8.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
            valid = (next & 0xC0) == 0x80;
            point = (point << 6) | (next & 0x3F);
        }
        if (!valid) {
            points.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        points.push_back(point);
        i += static_cast<std::size_t>(length);
    }
    return points;
}

// An empty text counts as covered, because std::all_of is true on an empty range.
bool carriedGlyphsCover(std::string_view utf8) {
    const std::u32string points = utf8CodePoints(utf8);
    return std::all_of(points.begin(), points.end(),
                       [](char32_t point) { return carriedGlyph(point) != nullptr; });
}

int carriedTextWidth(std::string_view utf8) {
    int width = 0;
    for (char32_t point : utf8CodePoints(utf8)) width += advanceOf(point);
    return width;
}

// Runs two passes over the code points: the first sums the advances to size the buffer, and the
// second draws. The baseline sits kAscentPx rows from the top. An empty text gives width 0 and an
// empty alpha.
TextCoverage carriedTextCoverage(std::string_view utf8) {
    TextCoverage coverage;
    const std::u32string points = utf8CodePoints(utf8);
    for (char32_t point : points) coverage.width_px += advanceOf(point);
    coverage.height_px = carried_font::kAscentPx + carried_font::kDescentPx;
    coverage.baseline_px = carried_font::kAscentPx;
    coverage.alpha.assign(static_cast<std::size_t>(coverage.width_px * coverage.height_px), 0);
    int pen_x = 0;
    for (char32_t point : points) {
        const Glyph* glyph = carriedGlyph(point);
        if (!glyph) {
            drawMissingBox(coverage, pen_x);
            pen_x += kMissingAdvancePx;
            continue;
        }
        // Ink that overhangs the line (a bearing left of the pen, a descender past the
        // descent) is cut at the line's edges; overlapping ink keeps the darker coverage.
        for (int gy = 0; gy < glyph->height_px; ++gy) {
            // top_px is added to the baseline row, so ink that starts above the baseline has a
            // negative top_px.
            const int y = coverage.baseline_px + glyph->top_px + gy;
            if (y < 0 || y >= coverage.height_px) continue;
            for (int gx = 0; gx < glyph->width_px; ++gx) {
                const int x = pen_x + glyph->left_px + gx;
                if (x < 0 || x >= coverage.width_px) continue;
                // A glyph's ink is stored row by row in kCoverage, width_px bytes a row, starting
                // at coverage_offset.
                const std::uint8_t ink =
                    carried_font::kCoverage[glyph->coverage_offset + gy * glyph->width_px + gx];
                std::uint8_t& cell =
                    coverage.alpha[static_cast<std::size_t>(y * coverage.width_px + x)];
                cell = std::max(cell, ink);
            }
        }
        // The pen moves by advance_px, not by the ink width, so bearings and overhangs never
        // change the layout.
        pen_x += glyph->advance_px;
    }
    return coverage;
}

// The blend (colour·ink + pixel·(255−ink) + 127) / 255 rounds to nearest. Ink 255 gives the colour
// exactly, and ink 0 is skipped, so the pixel stays untouched. For example, colour 255 over pixel
// 0 at ink 128 gives 32767/255, which is 128.
void blendCoverage(std::uint8_t* rgb, int width_px, int height_px, const TextCoverage& coverage,
                   int left, int top, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    const std::uint8_t colour[3] = {red, green, blue};
    for (int cy = 0; cy < coverage.height_px; ++cy) {
        const int y = top + cy;
        if (y < 0 || y >= height_px) continue;
        for (int cx = 0; cx < coverage.width_px; ++cx) {
            const int x = left + cx;
            const unsigned ink = coverage.at(cx, cy);
            if (x < 0 || x >= width_px || ink == 0) continue;
            // Each row is width_px·3 bytes. The size_t cast keeps the offset from overflowing int
            // on large frames.
            std::uint8_t* pixel = rgb + (static_cast<std::size_t>(y) * width_px + x) * 3;
            for (int c = 0; c < 3; ++c)
                pixel[c] = static_cast<std::uint8_t>(
                    (colour[c] * ink + pixel[c] * (255 - ink) + 127) / 255);
        }
    }
}

}  // namespace player
