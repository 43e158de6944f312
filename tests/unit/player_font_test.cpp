// The player's choice of a font through fontconfig: Xft draws a string with one font only, so
// the chosen font must hold every character the player shows.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <string>

#include "player/fltk/chinese_font.h"
#include "player/playback_timing.h"
#include "player/player_controller.h"

namespace {

using player::fltk::fontFamilyCovering;
using player::fltk::kShownText;

TEST(PlayerFont, ChosenFamilyHoldsEveryCharacterThePlayerShows) {
    const std::string family = fontFamilyCovering(kShownText);
    ASSERT_FALSE(family.empty()) << "no installed font holds the player's Chinese texts";
    // Look the family up again and check each character against its best match.
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    ASSERT_NE(match, nullptr);
    FcCharSet* chars = nullptr;
    ASSERT_EQ(FcPatternGetCharSet(match, FC_CHARSET, 0, &chars), FcResultMatch);
    for (const char32_t point : std::u32string{U"帧播放倍率创建时间录象损坏请选择确定：！"})
        EXPECT_TRUE(FcCharSetHasChar(chars, point)) << static_cast<unsigned>(point);
    FcPatternDestroy(match);
    FcPatternDestroy(pattern);
}

TEST(PlayerFont, NoFontIsChosenForTextNoFontHolds) {
    EXPECT_EQ(fontFamilyCovering("\U0010FFFD"), "");  // a private-use character
}

TEST(PlayerFont, ShownTextHoldsEveryTextThePlayerDraws) {
    const std::string shown = kShownText;
    for (const std::string& text :
         {std::string(player::kBadFileMessage), std::string(player::kDamagedFileMessage),
          std::string(player::kScreenTooLargeMessage),
          std::string(player::kFinishedMessage), std::string(player::kFinishedTitle),
          player::seekMessage(player::SeekCheck::kZero),
          player::seekMessage(player::SeekCheck::kNegative),
          player::seekMessage(player::SeekCheck::kPastEnd), player::frameText(1, 2),
          player::speedText(4)}) {
        // Each character of the text (digits and ASCII aside) occurs in the shown text.
        for (std::size_t i = 0; i < text.size();) {
            const auto lead = static_cast<unsigned char>(text[i]);
            const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            if (lead >= 0x80) {
                EXPECT_NE(shown.find(text.substr(i, length)), std::string::npos)
                    << text << " at " << i;
            }
            i += length;
        }
    }
}

}  // namespace
