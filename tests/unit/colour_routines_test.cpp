// The colour routines on snapshot bytes, judged by worked examples: one
// pixel (or two) in, the expected channels out, the row padding untouched.
#include "imageproc/colour_routines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "imageproc/pixel_layout.h"
#include "support/bmp_pixels.h"

namespace {

using imageproc::Channel;
using testing_support::Rgb;
namespace pixels = imageproc::pixels;

// One worked example: a routine with its amount already bound in, the pixel before it runs, and
// the pixel expected after.
struct PixelCase {
    const char* name;
    std::function<void(pixels::Snapshot)> routine;
    Rgb before;
    Rgb after;
};

// Runs the routine on a 1 x 1 snapshot (one pixel and one padding byte per row).
Rgb afterRoutine(const PixelCase& c) {
    // A 1 x 1 snapshot stores 3 colour bytes per row, padded to 4.
    platform::Bytes bmp = testing_support::snapshotOf(1, 1, {c.before});
    c.routine(bmp);
    // The padding byte must still hold the marker, which proves the routine stepped over it.
    EXPECT_EQ(testing_support::paddingBytes(bmp, 1, 1),
              std::vector<std::uint8_t>(1, testing_support::kPaddingMarker))
        << c.name;
    return testing_support::pixelAt(bmp, 1, 1, 0, 0);
}

// These helpers bind the amount into a lambda, so every routine shares the one signature that
// PixelCase and the loops below call.
auto channel(Channel which, int amount) {
    return [=](pixels::Snapshot s) { pixels::adjustChannel(s, amount, which); };
}
auto brightness(int amount) {
    return [=](pixels::Snapshot s) { pixels::adjustBrightness(s, amount); };
}
auto saturation(int amount) {
    return [=](pixels::Snapshot s) { pixels::adjustSaturation(s, amount); };
}

// Channel amount 0 still clamps to 1..254, but brightness 0 returns the pixel untouched. For
// "saturation +20" on {200, 100, 50}, the headroom 255 - 200 = 55 is at least the smallest
// channel, 50, so d = 50 * 20 / 100 = 10, giving 210 and 40 with the middle channel kept.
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

// The mean level is 150. At +10, 100 drops to 90 and 200 rises to 210. At -50, 100 becomes 100 +
// 50 * 50 / 100 = 125 and 200 becomes 175. At +100, the results 0 and 300 are held to 1 and 254.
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
    // With mean 20 and amount 5: 10 is below it and drops to 5; 20 equals it and rises to 25; 31
    // rises to 36.
    EXPECT_EQ(testing_support::pixelAt(bmp, 2, 1, 0, 0), (Rgb{5, 25, 36}));
}

// 2902 * 2902 = 8,421,604 pixels times 255 is 2,147,509,020, just past 2,147,483,647.
TEST(ColourRoutines, ContrastSumsDoNotOverflowOnHugePictures) {
    // 2902 x 2902 white pixels: the sum of one channel passes the 32-bit range.
    const int side = 2902;
    platform::Bytes bmp = platform::bmp::blankSnapshot(side, side);
    // The fill also covers the row padding, so every stored byte is 255.
    std::fill(bmp.begin() + platform::bmp::kHeaderSize, bmp.end(), 255);
    EXPECT_EQ(pixels::contrastPivotLevel(bmp), 255);
    // Every channel sits exactly on the mean 255. A negative amount pulls toward the mean by a
    // fraction of the distance, and that distance is 0, so nothing moves.
    pixels::adjustContrast(bmp, -50);  // everything already sits on the mean
    EXPECT_EQ(testing_support::pixelAt(bmp, side, side, 1234, 2345), (Rgb{255, 255, 255}));
}

// With a width of 1, each row has only one colour pixel followed by one padding byte. A routine
// that mis-steps rows would write into the padding or skip pixels.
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
        // Every routine here changes each of the three pixels, so three changed rows shows each
        // stored row was reached.
        int changed_rows = 0;
        for (int y = 0; y < 3; ++y)
            changed_rows += testing_support::pixelAt(bmp, 1, 3, 0, y) != column[y];
        EXPECT_EQ(changed_rows, 3) << "routine " << i;
    }
}

// Offsets follow the BMP header: 18 is the width, 22 the height (negative means top-down rows), 28
// the bits per pixel, and 34 the pixel-data size. 54 bytes is the full header. Each spoilt copy
// must be judged unwalkable and left byte for byte unchanged by all four routines.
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
        {"cut short", [](platform::Bytes& b) { b.erase(b.end() - 5, b.end()); }},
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
        // The copy made before the four routines run is what proves none of them wrote a byte.
        const platform::Bytes before = spoilt;
        pixels::adjustChannel(spoilt, 50, Channel::Green);
        pixels::adjustBrightness(spoilt, 50);
        pixels::adjustContrast(spoilt, 50);
        pixels::adjustSaturation(spoilt, 50);
        EXPECT_EQ(spoilt, before) << c.name;
    }
    EXPECT_TRUE(imageproc::walkablePixels(good));
}

// The amount is the position minus 100, held to -100..100: 37 gives -63, -5 gives -100, and 100000
// gives 100.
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

namespace {

// The routines written out step by step in floating point, with the
// sorted channels and their ranks: the fast kernels must agree with it on every colour.
namespace reference {

// Holds a channel to 1..254, so 0 becomes 1 and 255 becomes 254.
int held(int v) {
    if (v >= 254) v = 254;
    if (v <= 0) v = 1;
    return v;
}

// Amount 0 returns the pixel untouched, so 0 and 255 survive only then. Any other amount moves all
// three channels and holds each one.
Rgb brightness(Rgb p, int k) {
    if (k == 0) return p;
    return {held(static_cast<int>(std::trunc(p.r + k))),
            held(static_cast<int>(std::trunc(p.g + k))),
            held(static_cast<int>(std::trunc(p.b + k)))};
}

// Sorts the three channels, largest first. ranks[i] names the sorted slot that channel i (R, G, B)
// came from, so the result is rebuilt in channel order. Ties fall into the last branch: grey {100,
// 100, 100} sorts as B, R, G, gains d = 100 * 20 / 100 = 20 at +20, and comes back as {100, 80,
// 120}.
Rgb saturation(Rgb p, int k) {
    if (k == 0) return p;
    const int R = p.r, G = p.g, B = p.b;
    int sorted[4], ranks[4];  // 1-based
    if (R > G && R > B) {
        if (G > B) {
            sorted[1] = R;
            sorted[2] = G;
            sorted[3] = B;
            ranks[1] = 1;
            ranks[2] = 2;
            ranks[3] = 3;
        } else {
            sorted[1] = R;
            sorted[2] = B;
            sorted[3] = G;
            ranks[1] = 1;
            ranks[2] = 3;
            ranks[3] = 2;
        }
    } else if (R < G && R < B) {
        if (G > B) {
            sorted[1] = G;
            sorted[2] = B;
            sorted[3] = R;
            ranks[1] = 3;
            ranks[2] = 1;
            ranks[3] = 2;
        } else {
            sorted[1] = B;
            sorted[2] = G;
            sorted[3] = R;
            ranks[1] = 3;
            ranks[2] = 2;
            ranks[3] = 1;
        }
    } else {
        if (G > B) {
            sorted[1] = G;
            sorted[2] = R;
            sorted[3] = B;
            ranks[1] = 2;
            ranks[2] = 1;
            ranks[3] = 3;
        } else {
            sorted[1] = B;
            sorted[2] = R;
            sorted[3] = G;
            ranks[1] = 2;
            ranks[2] = 3;
            ranks[3] = 1;
        }
    }
    const int largest = sorted[1], smallest = sorted[3];
    if (k > 0) {
        // While the headroom 255 - largest is at least smallest, d is taken from smallest;
        // otherwise it is taken from the headroom. Either way largest + d stays at or below 255
        // and smallest - d at or above 0, so no holding is needed. For {250, 100, 50} at +20, the
        // headroom 5 gives d = 1.
        const int d = (255.0 - largest) - smallest >= -1e-07
                          ? static_cast<int>(std::trunc((smallest * k) / 100.0))
                          : static_cast<int>(std::trunc(((255.0 - largest) * k) / 100.0));
        sorted[1] = largest + d;
        sorted[3] = smallest - d;
        return {sorted[ranks[1]], sorted[ranks[2]], sorted[ranks[3]]};
    }
    // Negative amounts pull every channel toward L, the truncated midpoint of largest and
    // smallest. For {200, 100, 50} at -50, L = 125 and 200 becomes trunc(200 - 37.5) = 162. At
    // -100 all three reach L.
    const int L = static_cast<int>(std::trunc((largest + smallest) / 2.0));
    auto pull = [&](int v) { return static_cast<int>(std::trunc(v + ((v - L) * k) / 100.0)); };
    return {pull(R), pull(G), pull(B)};
}

// Positive amounts push a channel k away from m, held to 1..254. Negative amounts pull it toward m
// by |k| percent and never past m. A value equal to m counts as above it.
Rgb contrast(Rgb p, int m, int k) {
    if (k == 0) return p;
    auto one = [&](int v) {
        if (k > 0) return held(static_cast<int>(std::trunc(v >= m ? v + k : v - k)));
        const int strength = std::abs(k);
        if (v >= m) {
            v = static_cast<int>(std::trunc(v - ((v - m) * strength) / 100.0));
            return v < m ? m : v;
        }
        v = static_cast<int>(std::trunc(v + ((m - v) * strength) / 100.0));
        return v > m ? m : v;
    };
    return {one(p.r), one(p.g), one(p.b)};
}

}  // namespace reference

// Every third level on each channel gives 86 * 86 * 86 colours. The list is padded with one fixed
// colour to fill a 1000-wide rectangle.
TEST(ColourRoutines, AgreeWithTheStepByStepFormulasOnEveryThirdColour) {
    std::vector<Rgb> colours;
    for (int r = 0; r < 256; r += 3)
        for (int g = 0; g < 256; g += 3)
            for (int b = 0; b < 256; b += 3) colours.push_back({r, g, b});
    colours.push_back({255, 255, 255});
    const int w = 1000;
    const int h = static_cast<int>((colours.size() + w - 1) / w);
    colours.resize(static_cast<std::size_t>(w) * h, Rgb{128, 0, 255});
    const platform::Bytes source = testing_support::snapshotOf(w, h, colours);
    // The pivot is read once from the source, so the reference contrast uses the same mean as the
    // routine under test.
    const int mean = pixels::contrastPivotLevel(source);

    for (int k : {-100, -73, -50, -1, 1, 29, 50, 100}) {
        platform::Bytes bright = source, saturated = source, contrasted = source;
        pixels::adjustBrightness(bright, k);
        pixels::adjustSaturation(saturated, k);
        pixels::adjustContrast(contrasted, k);
        // Failures are capped at five per amount so that one wrong formula does not flood the
        // output.
        int mismatches = 0;
        for (int y = 0; y < h && mismatches < 5; ++y)
            for (int x = 0; x < w && mismatches < 5; ++x) {
                const Rgb p = colours[static_cast<std::size_t>(y * w + x)];
                const auto check = [&](const platform::Bytes& got, Rgb expected, const char* what) {
                    const Rgb actual = testing_support::pixelAt(got, w, h, x, y);
                    if (actual == expected) return;
                    ++mismatches;
                    ADD_FAILURE() << what << " " << k << " on " << p << ": " << actual << " not "
                                  << expected;
                };
                check(bright, reference::brightness(p, k), "brightness");
                check(saturated, reference::saturation(p, k), "saturation");
                check(contrasted, reference::contrast(p, mean, k), "contrast");
            }
    }
}

}  // namespace
