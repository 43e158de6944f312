// The colour routines on snapshot bytes, judged by the worked examples of the design: one
// pixel (or two) in, the expected channels out, the row padding untouched.
#include "imageproc/colour_routines.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "imageproc/pixel_layout.h"
#include "support/bmp_pixels.h"

namespace {

using imageproc::Channel;
using testing_support::Rgb;
namespace pixels = imageproc::pixels;

struct PixelCase {
    const char* name;
    std::function<void(pixels::Snapshot)> routine;
    Rgb before;
    Rgb after;
};

// Runs the routine on a 1 x 1 snapshot (one pixel and one padding byte per row).
Rgb afterRoutine(const PixelCase& c) {
    platform::Bytes bmp = testing_support::snapshotOf(1, 1, {c.before});
    c.routine(bmp);
    EXPECT_EQ(testing_support::paddingBytes(bmp, 1, 1),
              std::vector<std::uint8_t>(1, testing_support::kPaddingMarker))
        << c.name;
    return testing_support::pixelAt(bmp, 1, 1, 0, 0);
}

auto channel(Channel which, int amount) {
    return [=](pixels::Snapshot s) { pixels::adjustChannel(s, amount, which); };
}
auto brightness(int amount) {
    return [=](pixels::Snapshot s) { pixels::adjustBrightness(s, amount); };
}
auto saturation(int amount) {
    return [=](pixels::Snapshot s) { pixels::adjustSaturation(s, amount); };
}

TEST(ColourRoutines, OnePixelWorkedExamples) {
    const PixelCase cases[] = {
        // One channel, held to 1..254 even at 0; the other two untouched.
        {"red +10 from 0", channel(Channel::Red, 10), {0, 7, 9}, {10, 7, 9}},
        {"red +10 from 250", channel(Channel::Red, 10), {250, 0, 255}, {254, 0, 255}},
        {"red 0 clamps 0", channel(Channel::Red, 0), {0, 0, 255}, {1, 0, 255}},
        {"red 0 clamps 255", channel(Channel::Red, 0), {255, 255, 0}, {254, 255, 0}},
        {"green -30", channel(Channel::Green, -30), {200, 20, 200}, {200, 1, 200}},
        {"blue +100", channel(Channel::Blue, 100), {3, 4, 100}, {3, 4, 200}},
        // Brightness: all three moved, held to 1..254; 0 changes nothing.
        {"brightness +100", brightness(100), {200, 10, 0}, {254, 110, 100}},
        {"brightness -100", brightness(-100), {50, 150, 255}, {1, 50, 155}},
        {"brightness 0", brightness(0), {0, 255, 128}, {0, 255, 128}},
        // Saturation, positive: largest and smallest spread apart.
        {"saturation +20", saturation(20), {200, 100, 50}, {210, 100, 40}},
        {"saturation +20, sum above 255", saturation(20), {250, 100, 50}, {251, 100, 49}},
        {"saturation +20, sum exactly 255", saturation(20), {205, 100, 50}, {215, 100, 40}},
        {"saturation +20 on grey", saturation(20), {100, 100, 100}, {100, 80, 120}},
        {"saturation +20, R = G > B", saturation(20), {150, 150, 50}, {150, 160, 40}},
        {"saturation +20, R = B > G", saturation(20), {150, 50, 150}, {150, 40, 160}},
        {"saturation +20, G = B > R", saturation(20), {50, 150, 150}, {40, 150, 160}},
        {"saturation +100 on pure red", saturation(100), {255, 0, 0}, {255, 0, 0}},
        // Saturation, negative: pulled toward the pixel's mid level.
        {"saturation -50", saturation(-50), {200, 100, 50}, {162, 112, 87}},
        {"saturation -100", saturation(-100), {200, 100, 50}, {125, 125, 125}},
        {"saturation 0", saturation(0), {200, 100, 50}, {200, 100, 50}},
        // Amounts beyond the sliders' range count as the end of the range.
        {"brightness +1000", brightness(1000), {200, 10, 0}, {254, 110, 100}},
        {"saturation -1000", saturation(-1000), {200, 100, 50}, {125, 125, 125}},
        {"channel INT_MIN",
         channel(Channel::Red, std::numeric_limits<int>::min()),
         {100, 5, 5},
         {1, 5, 5}},
    };
    for (const PixelCase& c : cases) EXPECT_EQ(afterRoutine(c), c.after) << c.name;
}

TEST(ColourRoutines, ContrastMovesAroundThePicturesMeanLevel) {
    struct Case {
        int amount;
        Rgb dark, light;
    } cases[] = {
        {10, {90, 90, 90}, {210, 210, 210}},      {-50, {125, 125, 125}, {175, 175, 175}},
        {-100, {150, 150, 150}, {150, 150, 150}}, {0, {100, 100, 100}, {200, 200, 200}},
        {100, {1, 1, 1}, {254, 254, 254}},
    };
    for (const Case& c : cases) {
        // 2 x 1: six colour bytes and two padding bytes; the mean level is 150.
        platform::Bytes bmp = testing_support::snapshotOf(2, 1, {{100, 100, 100}, {200, 200, 200}});
        EXPECT_EQ(pixels::contrastPivotLevel(bmp), 150);
        pixels::adjustContrast(bmp, c.amount);
        EXPECT_EQ(testing_support::pixelAt(bmp, 2, 1, 0, 0), c.dark) << c.amount;
        EXPECT_EQ(testing_support::pixelAt(bmp, 2, 1, 1, 0), c.light) << c.amount;
        EXPECT_EQ(testing_support::paddingBytes(bmp, 2, 1),
                  std::vector<std::uint8_t>(2, testing_support::kPaddingMarker));
    }
    // A value equal to the mean moves up; the mean truncates the average of the channel means.
    platform::Bytes bmp = testing_support::snapshotOf(2, 1, {{10, 20, 31}, {10, 20, 30}});
    EXPECT_EQ(pixels::contrastPivotLevel(bmp), 20);  // (10 + 20 + 30.5) / 3 = 20.17
    pixels::adjustContrast(bmp, 5);
    EXPECT_EQ(testing_support::pixelAt(bmp, 2, 1, 0, 0), (Rgb{5, 25, 36}));
}

TEST(ColourRoutines, ContrastSumsDoNotOverflowOnHugePictures) {
    // 2902 x 2902 white pixels: the sum of one channel passes the 32-bit range.
    const int side = 2902;
    platform::Bytes bmp = platform::bmp::blankSnapshot(side, side);
    std::fill(bmp.begin() + platform::bmp::kHeaderSize, bmp.end(), 255);
    EXPECT_EQ(pixels::contrastPivotLevel(bmp), 255);
    pixels::adjustContrast(bmp, -50);  // everything already sits on the mean
    EXPECT_EQ(testing_support::pixelAt(bmp, side, side, 1234, 2345), (Rgb{255, 255, 255}));
}

TEST(ColourRoutines, OnePixelWideRowsKeepTheirPadding) {
    // Every stored row holds three colour bytes and one padding byte.
    const std::vector<Rgb> column = {{10, 200, 30}, {250, 5, 128}, {20, 240, 77}};
    const std::function<void(pixels::Snapshot)> routines[] = {
        channel(Channel::Red, 40),
        channel(Channel::Green, -40),
        channel(Channel::Blue, 10),
        brightness(30),
        [](pixels::Snapshot s) { pixels::adjustContrast(s, 40); },
        [](pixels::Snapshot s) { pixels::adjustContrast(s, -40); },
        saturation(60),
        saturation(-60),
    };
    for (std::size_t i = 0; i < std::size(routines); ++i) {
        platform::Bytes bmp = testing_support::snapshotOf(1, 3, column);
        routines[i](bmp);
        EXPECT_EQ(testing_support::paddingBytes(bmp, 1, 3),
                  std::vector<std::uint8_t>(3, testing_support::kPaddingMarker))
            << "routine " << i;
        int changed_rows = 0;
        for (int y = 0; y < 3; ++y)
            changed_rows += testing_support::pixelAt(bmp, 1, 3, 0, y) != column[y];
        EXPECT_EQ(changed_rows, 3) << "routine " << i;
    }
}

TEST(ColourRoutines, SnapshotsThatCannotBeWalkedAreLeftAsTheyAre) {
    const platform::Bytes good =
        testing_support::snapshotOf(3, 2, testing_support::distinctPixels(3, 2));
    struct Case {
        const char* name;
        std::function<void(platform::Bytes&)> spoil;
    } cases[] = {
        {"pixel-data size 0", [](platform::Bytes& b) { platform::writeLe32(&b[34], 0); }},
        {"pixel-data size past the end",
         [](platform::Bytes& b) { platform::writeLe32(&b[34], 1000); }},
        {"negative pixel-data size",
         [](platform::Bytes& b) { platform::writeLe32(&b[34], 0x80000000u); }},
        {"rows shorter than the pixels",
         [](platform::Bytes& b) { platform::writeLe32(&b[34], 8); }},
        {"cut short", [](platform::Bytes& b) { b.resize(b.size() - 5); }},
        {"only a header", [](platform::Bytes& b) { b.resize(54); }},
        {"shorter than a header", [](platform::Bytes& b) { b.resize(20); }},
        {"32 bits per pixel", [](platform::Bytes& b) { platform::writeLe16(&b[28], 32); }},
        {"width 0", [](platform::Bytes& b) { platform::writeLe32(&b[18], 0); }},
        {"top-down rows",
         [](platform::Bytes& b) { platform::writeLe32(&b[22], static_cast<std::uint32_t>(-2)); }},
        {"not a BMP", [](platform::Bytes& b) { b[0] = 'X'; }},
    };
    for (const Case& c : cases) {
        platform::Bytes spoilt = good;
        c.spoil(spoilt);
        EXPECT_FALSE(imageproc::walkablePixels(spoilt)) << c.name;
        const platform::Bytes before = spoilt;
        pixels::adjustChannel(spoilt, 50, Channel::Green);
        pixels::adjustBrightness(spoilt, 50);
        pixels::adjustContrast(spoilt, 50);
        pixels::adjustSaturation(spoilt, 50);
        EXPECT_EQ(spoilt, before) << c.name;
    }
    EXPECT_TRUE(imageproc::walkablePixels(good));
}

TEST(ColourRoutines, AmountIsTheSliderPositionMinusItsCentre) {
    const std::pair<int, int> cases[] = {{0, -100}, {100, 0},   {200, 100},
                                         {37, -63}, {-5, -100}, {100000, 100}};
    for (const auto& [position, amount] : cases)
        EXPECT_EQ(imageproc::AdjustAmount(position), amount);
    EXPECT_EQ(imageproc::channelAtPosition(57), Channel::Red);
    EXPECT_EQ(imageproc::channelAtPosition(56), Channel::Green);
    EXPECT_EQ(imageproc::channelAtPosition(55), Channel::Blue);
}

}  // namespace
