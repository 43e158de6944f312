// Text drawn with the glyphs the player carries (carried_font/): for machines where no
// installed font holds the player's texts, or where there is no font at all. Pure pixel code:
// it lays a UTF-8 text out on one line and gives its coverage; the window blends that in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "player/carried_font/carried_font.h"

namespace player {

// The carried glyph of a character; nullptr when it is not carried.
const carried_font::Glyph* carriedGlyph(char32_t code_point);

// The characters of a UTF-8 text; a byte that starts no valid character counts as U+FFFD.
std::u32string utf8CodePoints(std::string_view utf8);

// Whether every character of the text has a carried glyph.
bool carriedGlyphsCover(std::string_view utf8);

// Coverage of one line of text: ascent + descent rows, 0 (no ink) to 255 (full ink), the
// baseline kAscentPx rows from the top. A character that is not carried shows as an empty box
// as wide as a Chinese character, so that it is seen to be missing rather than left out.
struct TextCoverage {
    int width_px = 0;
    int height_px = 0;
    int baseline_px = 0;
    std::vector<std::uint8_t> alpha;  // row by row, top first
    std::uint8_t at(int x, int y) const {
        return alpha[static_cast<std::size_t>(y * width_px + x)];
    }
};
TextCoverage carriedTextCoverage(std::string_view utf8);

// The pen advance of the text: its width on screen.
int carriedTextWidth(std::string_view utf8);

// Blends the colour into packed RGB pixels (3 bytes a pixel, rows of width_px) by the
// coverage placed with its top-left corner at (left, top); what falls outside is left out.
void blendCoverage(std::uint8_t* rgb, int width_px, int height_px, const TextCoverage& coverage,
                   int left, int top, std::uint8_t red, std::uint8_t green, std::uint8_t blue);

}  // namespace player
