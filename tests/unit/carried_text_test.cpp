// The glyphs the player carries for machines without a font for its texts, and the pixel code
// that lays them out and blends them.
#include "player/carried_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/fltk/chinese_font.h"
#include "player/ole_date_text.h"
#include "player/playback_timing.h"
#include "player/player_controller.h"
#include "player/player_form.h"

namespace {

using player::carried_font::kAscentPx;
using player::carried_font::kDescentPx;

TEST(CarriedText, EveryTextThePlayerCanShowHasItsGlyphs) {
    std::string printable_ascii;  // what a file name may hold besides other scripts
    for (char c = 0x20; c < 0x7F; ++c) printable_ascii += c;
    std::vector<std::string> texts{
        player::fltk::kShownText,
        player::form::kTitleStripText,
        player::form::kFileNameCaption + printable_ascii,
        player::form::kFrameCaption,
        player::form::kGoCaption,
        player::form::kMessageOkCaption,
        player::kBadFileMessage,
        player::kDamagedFileMessage,
        player::kScreenTooLargeMessage,
        player::kFinishedMessage,
        player::kFinishedTitle,
        player::seekMessage(player::SeekCheck::kZero),
        player::seekMessage(player::SeekCheck::kNegative),
        player::seekMessage(player::SeekCheck::kPastEnd),
        player::frameText(1234567890, 2147483647),
        player::speedText(16),
        // Every digit in every field of the creation time.
        player::form::kStatusCaptions[2] + player::oleDateText(45678.987654),
        player::oleDateText(3.0e6 - 0.5),
    };
    for (const char* caption : player::form::kStatusCaptions) texts.emplace_back(caption);
    for (const std::string& text : texts) {
        for (char32_t point : player::utf8CodePoints(text))
            EXPECT_NE(player::carriedGlyph(point), nullptr)
                << text << ": U+" << std::hex << static_cast<unsigned>(point);
        EXPECT_TRUE(player::carriedGlyphsCover(text)) << text;
    }
}

TEST(CarriedText, GlyphTableIsOrderedAndItsBitmapsFillTheCoverageExactly) {
    using player::carried_font::kGlyphs;
    int next_offset = 0;
    for (int i = 0; i < player::carried_font::kGlyphCount; ++i) {
        const auto& glyph = kGlyphs[i];
        if (i > 0) {
            EXPECT_LT(kGlyphs[i - 1].code_point, glyph.code_point);
        }
        EXPECT_EQ(glyph.coverage_offset, next_offset) << static_cast<unsigned>(glyph.code_point);
        // Inside the line the player draws: the ascent above the baseline, the descent below.
        if (glyph.height_px > 0) {
            EXPECT_GE(glyph.top_px, -kAscentPx);
            EXPECT_LE(glyph.top_px + glyph.height_px, kDescentPx);
        }
        next_offset += glyph.width_px * glyph.height_px;
    }
    EXPECT_EQ(next_offset, player::carried_font::kCoverageBytes);
}

// "l-" worked out by hand from the two glyphs' entries: "l" advances 3 and is a 2 x 9 column
// one pixel right of the pen, from 9 rows above the baseline down to it; "-" advances 4 and is
// one row of 4 pixels, 4 rows above the baseline, starting at the pen (x = 3).
TEST(CarriedText, LaysGlyphsOutAtTheirBearingsOnTheBaseline) {
    const player::TextCoverage line = player::carriedTextCoverage("l-");
    ASSERT_EQ(line.width_px, 7);
    ASSERT_EQ(line.height_px, kAscentPx + kDescentPx);
    ASSERT_EQ(line.baseline_px, 12);
    std::vector<std::string> rows;
    for (int y = 0; y < line.height_px; ++y) {
        std::string row;
        for (int x = 0; x < line.width_px; ++x)
            row += line.at(x, y) >= 128 ? '#' : line.at(x, y) ? '+' : '.';
        rows.push_back(row);
    }
    const std::vector<std::string> expected{
        ".......", ".......", ".......",  // above "l"
        ".#+....", ".#+....", ".#+....", ".#+....", ".#+....",
        ".#+###+",  // 4 rows above the baseline: the hyphen, 129 252 252 98
        ".#+....", ".#+....", ".#+....", ".......", ".......", ".......",  // the descent
    };
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(line.at(1, 3), 252);
    EXPECT_EQ(line.at(2, 11), 24);
    EXPECT_EQ(line.at(3, 8), 129);
    EXPECT_EQ(line.at(6, 8), 98);
    EXPECT_EQ(player::carriedTextWidth("l-"), 7);
}

TEST(CarriedText, CharactersNotCarriedShowAsBoxesOfTheirOwn) {
    // "会" is not among the player's texts; 0xFF is no UTF-8 at all.
    for (const std::string& text : {std::string("会"), std::string("\xFF")}) {
        EXPECT_FALSE(player::carriedGlyphsCover(text));
        const player::TextCoverage box = player::carriedTextCoverage(text);
        ASSERT_EQ(box.width_px, 12) << text;
        // A closed outline: ink at its corners, none inside.
        const int top = box.baseline_px - kAscentPx + 2, bottom = box.baseline_px;
        for (const auto& [x, y] :
             std::vector<std::pair<int, int>>{{1, top}, {10, top}, {1, bottom}, {10, bottom}})
            EXPECT_EQ(box.at(x, y), 255) << text << " at " << x << "," << y;
        EXPECT_EQ(box.at(5, (top + bottom) / 2), 0) << text;
    }
    // A truncated sequence is one replacement, and the text after it is still read.
    EXPECT_EQ(player::utf8CodePoints("a\xE5\xB8"
                                     "b"),
              std::u32string(U"a\uFFFD\uFFFDb"));
    EXPECT_EQ(player::carriedTextWidth("帧1"), 12 + player::carriedGlyph(U'1')->advance_px);
}

TEST(CarriedText, BlendsTheColourByCoverageAndLeavesOutWhatFallsOutside) {
    player::TextCoverage coverage;
    coverage.width_px = 3;
    coverage.height_px = 1;
    coverage.alpha = {255, 128, 0};
    // A 2 x 1 grey picture; the coverage starts one pixel left of it, so its first cell falls
    // outside and is left out.
    std::vector<std::uint8_t> rgb{100, 100, 100, 100, 100, 100};
    player::blendCoverage(rgb.data(), 2, 1, coverage, -1, 0, 255, 0, 10);
    // (colour * 128 + 100 * 127 + 127) / 255 per channel, then untouched.
    EXPECT_EQ(rgb, (std::vector<std::uint8_t>{178, 50, 55, 100, 100, 100}));
    // Entirely outside: nothing written (the sanitizers watch the bounds).
    player::blendCoverage(rgb.data(), 2, 1, coverage, 0, 1, 0, 0, 0);
    player::blendCoverage(rgb.data(), 2, 1, coverage, 2, 0, 0, 0, 0);
    EXPECT_EQ(rgb, (std::vector<std::uint8_t>{178, 50, 55, 100, 100, 100}));
}

}  // namespace
