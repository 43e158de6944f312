// The player's pure parts: the frame picture, the form's layout rules, the finishing time's
// text and the panel's pictures.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/bmp.h"
#include "platform/date_time_text.h"
#include "player/frame_picture.h"
#include "player/ole_date_text.h"
#include "player/panel_pictures.h"
#include "player/player_form.h"

namespace {

using namespace player;

TEST(FramePicture, TurnsTheBottomUpSnapshotIntoTopDownRgb) {
    // 2 x 2 pixels: rows of 6 pixel bytes padded to 8, stored bottom row first, BGR.
    platform::Bytes canvas = platform::bmp::blankSnapshot(2, 2);
    const std::uint8_t bottom[] = {1, 2, 3, 4, 5, 6, 0, 0};
    const std::uint8_t top[] = {7, 8, 9, 10, 11, 12, 0, 0};
    std::copy(std::begin(bottom), std::end(bottom), canvas.begin() + 54);
    std::copy(std::begin(top), std::end(top), canvas.begin() + 62);
    const FramePicture picture = framePicture(canvas.data(), recording::format::layoutFor(2, 2));
    ASSERT_EQ(picture.width_px, 2);
    ASSERT_EQ(picture.height_px, 2);
    const std::vector<std::uint8_t> expected{9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4};
    EXPECT_EQ(*picture.rgb, expected);
}

TEST(PlayerForm, DocksThePanelAndLaysTheStatusStripOverItsBottom) {
    EXPECT_EQ(form::dockedPanelAt(1000, 701, 350, 150), (form::Point{630, 511}));
    EXPECT_EQ(form::statusBarAt({630, 511, 350, 150}, 20), (form::Point{633, 638}));
}

TEST(PlayerForm, CentresTheFramePanelTruncatingTowardZero) {
    struct Row {
        int window_w, window_h, screen_w, screen_h;
        form::Point at;
    };
    for (const Row& row : {Row{1000, 701, 48, 36, {476, 332}},  // trunc(350.5 - 18)
                           Row{1920, 1080, 1920, 1080, {0, 0}},
                           Row{800, 600, 1366, 768, {-283, -84}},   // larger: negative
                           Row{801, 601, 1366, 769, {-282, -84}}})  // trunc(-282.5), trunc(-84)
        EXPECT_EQ(form::centredFramePanelAt(row.window_w, row.window_h, row.screen_w, row.screen_h),
                  row.at)
            << row.window_w << "x" << row.window_h;
}

TEST(PlayerForm, TheCreationTimePartGrowsWithThePanelToHoldItsText) {
    struct Row {
        int text_px, panel_px, bar_px, part_px;
    };
    for (const Row& row : {Row{100, 350, 344, 170}, Row{160, 350, 344, 170},
                           Row{161, 351, 345, 171}, Row{230, 420, 414, 240}}) {
        const form::PanelSizes sizes = form::panelSizesFor(row.text_px);
        EXPECT_EQ(sizes.panel_width_px, row.panel_px) << row.text_px;
        EXPECT_EQ(sizes.status_bar_width_px, row.bar_px) << row.text_px;
        EXPECT_EQ(sizes.status_part_widths_px, (std::array<int, 3>{85, 90, row.part_px}));
        EXPECT_GE(sizes.status_part_widths_px[2], row.text_px + form::kStatusTextPaddingPx);
        // The strip still lies inside the panel, 3 pixels from its left edge.
        EXPECT_LE(3 + sizes.status_bar_width_px, sizes.panel_width_px);
    }
}

TEST(OleDateText, ReadsTheTrailerDateAsLocalDateAndTime) {
    EXPECT_EQ(oleDateText(46000.5), "2025年12月9日12时0分0秒");
    // Against the main program's Qt reading of the same dates.
    for (double date :
         {0.0, -1.25, 2.9999999, 60.0, 61.0, 45351.75, 36525.000011574, 2958465.5, -693593.0}) {
        EXPECT_EQ(oleDateText(date),
                  platform::dateTimeText(platform::fromOleDate(date)).toStdString())
            << date;
    }
    EXPECT_EQ(oleDateText(std::nan("")), "");
    EXPECT_EQ(oleDateText(HUGE_VAL), "");
    EXPECT_EQ(oleDateText(-700000.0), "");  // before the year 1
}

// The brightest and the darkest pixel of a picture, by the sum of their channels.
std::pair<int, int> brightestAndDarkest(const RgbPicture& picture) {
    int most = 0, least = 3 * 255;
    for (int y = 0; y < picture.height_px; ++y)
        for (int x = 0; x < picture.width_px; ++x) {
            const auto p = picture.pixel(x, y);
            const int sum = p[0] + p[1] + p[2];
            most = std::max(most, sum);
            least = std::min(least, sum);
        }
    return {most, least};
}

TEST(PanelPictures, DisabledButtonsLookDimmerThanEnabledOnes) {
    for (ButtonPicture which : {ButtonPicture::kPause, ButtonPicture::kPlay, ButtonPicture::kFast,
                                ButtonPicture::kPrevious, ButtonPicture::kNext}) {
        const RgbPicture up = buttonPicture(which, ButtonLook::kUp, 23);
        const RgbPicture pressed = buttonPicture(which, ButtonLook::kPressed, 23);
        const RgbPicture disabled = buttonPicture(which, ButtonLook::kDisabled, 23);
        ASSERT_EQ(up.rgb.size(), 23u * 23u * 3u);
        const auto [up_bright, up_dark] = brightestAndDarkest(up);
        const auto [off_bright, off_dark] = brightestAndDarkest(disabled);
        // The symbol of a disabled button is darker and stands out less from its face.
        EXPECT_LT(off_bright + 150, up_bright) << static_cast<int>(which);
        EXPECT_LT(off_bright - off_dark, (up_bright - up_dark) / 2) << static_cast<int>(which);
        // The face (a pixel beside the symbol) is not brighter than an enabled one's.
        const auto up_face = up.pixel(3, 11), off_face = disabled.pixel(3, 11);
        EXPECT_LE(off_face[0] + off_face[1] + off_face[2], up_face[0] + up_face[1] + up_face[2]);
        EXPECT_NE(pressed.rgb, up.rgb);
    }
}

TEST(PanelPictures, PointerIsTheArrowWithItsTipAtTheHotSpot) {
    const PointerPicture& pointer = pointerPicture();
    EXPECT_EQ(pointer.at(0, 0), PointerPicture::kBlack);  // the tip
    EXPECT_EQ(pointer.at(1, 5), PointerPicture::kWhite);
    EXPECT_EQ(pointer.at(0, 5), PointerPicture::kBlack);
    EXPECT_EQ(pointer.at(12, 5), PointerPicture::kClear);
    // Everything drawn lies within the 11 x 19 top-left corner.
    for (int y = 0; y < PointerPicture::kSizePx; ++y)
        for (int x = 0; x < PointerPicture::kSizePx; ++x)
            if (x >= 11 || y >= 19) {
                ASSERT_EQ(pointer.at(x, y), PointerPicture::kClear) << x << "," << y;
            }
}

}  // namespace
