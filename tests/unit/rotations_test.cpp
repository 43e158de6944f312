// Quarter and half turns of snapshot bytes: sizes, headers, zero padding, where the corners
// go, and that turns compose as they should.
#include "imageproc/rotations.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/bmp_pixels.h"

namespace {

namespace pixels = imageproc::pixels;
using testing_support::Rgb;

// Pixel size of an image, as read back from a snapshot's header by sizeOf.
struct Size {
    int width_px;
    int height_px;
};

// Reads the little-endian width and height fields at offsets 18 and 22 of the BMP info header, the
// same fields the rotations must swap for a quarter turn.
Size sizeOf(const platform::Bytes& bmp) {
    return {static_cast<int>(platform::readLe32(&bmp[18])),
            static_cast<int>(platform::readLe32(&bmp[22]))};
}

// Records a failure when a rotation gives no value, but still returns empty bytes, so the test's
// later checks fail one by one instead of the test stopping.
platform::Bytes turned(const std::optional<platform::Bytes>& result) {
    EXPECT_TRUE(result.has_value());
    return result.value_or(platform::Bytes());
}

TEST(Rotations, QuarterTurnSizesHeadersAndZeroPadding) {
    struct Case {
        int width_px, height_px;
        // Sizes are those of the turned image: 3 x 2 turns to 2 x 3, so each row is 2 * 3 = 6
        // bytes padded to 8, and three rows give 24 bytes; adding the 54-byte header gives 78.
        std::uint32_t data_bytes, file_bytes;
    } cases[] = {
        {3, 2, 24, 78},   // result rows: 6 pixel bytes + 2 padding bytes, 3 rows
        {1, 1, 4, 58},    // one padding byte
        {5, 4, 60, 114},  // height a multiple of 4: rows without padding
        {2, 7, 48, 102},
    };
    for (const Case& c : cases) {
        const platform::Bytes source = testing_support::snapshotOf(
            c.width_px, c.height_px, testing_support::distinctPixels(c.width_px, c.height_px));
        // Both quarter turns give the same size and header, so each case runs both of them.
        for (const auto& turn : {pixels::rotateLeft90, pixels::rotateRight90}) {
            const platform::Bytes result = turned(turn(source));
            ASSERT_EQ(result.size(), c.file_bytes) << c.width_px << "x" << c.height_px;
            // The file size field at offset 2 must match the real length of the result.
            EXPECT_EQ(platform::readLe32(&result[2]), c.file_bytes);
            // The image data size field at offset 34 counts the padded rows, without the header.
            EXPECT_EQ(platform::readLe32(&result[34]), c.data_bytes);
            EXPECT_EQ(sizeOf(result).width_px, c.height_px);
            EXPECT_EQ(sizeOf(result).height_px, c.width_px);
            // 24 bits per pixel: three bytes for each pixel, with no palette.
            EXPECT_EQ(platform::readLe16(&result[28]), 24);
            // The turned image is c.height_px wide and c.width_px high, so the helper is given the
            // sizes in that order.
            for (std::uint8_t pad : testing_support::paddingBytes(result, c.height_px, c.width_px))
                EXPECT_EQ(pad, 0);
        }
    }
}

TEST(Rotations, CornersGoWhereTheUserExpects) {
    // 3 x 2 with four distinct corners: top-left, top-right, bottom-right, bottom-left.
    const Rgb tl{255, 0, 0}, tr{0, 255, 0}, br{0, 0, 255}, bl{255, 255, 0}, mid{9, 9, 9};
    // Pixels are listed row by row from the top: tl, mid, tr, then bl, mid, br.
    const platform::Bytes source = testing_support::snapshotOf(3, 2, {tl, mid, tr, bl, mid, br});
    struct Case {
        const char* name;
        std::function<std::optional<platform::Bytes>(platform::ByteView)> turn;
        int width_px, height_px;
        Rgb top_left, top_right, bottom_right, bottom_left;
    } cases[] = {
        {"left", pixels::rotateLeft90, 2, 3, tr, br, bl, tl},
        {"right", pixels::rotateRight90, 2, 3, bl, tl, tr, br},
        {"half", pixels::rotate180, 3, 2, br, bl, tl, tr},
    };
    for (const Case& c : cases) {
        const platform::Bytes r = turned(c.turn(source));
        const int w = c.width_px, h = c.height_px;
        // pixelAt takes display coordinates, with y counted from the top row.
        EXPECT_EQ(testing_support::pixelAt(r, w, h, 0, 0), c.top_left) << c.name;
        EXPECT_EQ(testing_support::pixelAt(r, w, h, w - 1, 0), c.top_right) << c.name;
        EXPECT_EQ(testing_support::pixelAt(r, w, h, w - 1, h - 1), c.bottom_right) << c.name;
        EXPECT_EQ(testing_support::pixelAt(r, w, h, 0, h - 1), c.bottom_left) << c.name;
    }
    // Display coordinates: left turn (x, y) -> (y, W-1-x); right turn (x, y) -> (H-1-y, x).
    const platform::Bytes big =
        testing_support::snapshotOf(7, 5, testing_support::distinctPixels(7, 5));
    // A 7 x 5 image of distinct pixels checks the mapping for every position. For example, the
    // top-right (6, 0) goes to (0, 0) after a left turn, and the top-left (0, 0) goes to (4, 0)
    // after a right turn.
    const platform::Bytes left = turned(pixels::rotateLeft90(big));
    const platform::Bytes right = turned(pixels::rotateRight90(big));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            const Rgb p = testing_support::pixelAt(big, 7, 5, x, y);
            EXPECT_EQ(testing_support::pixelAt(left, 5, 7, y, 6 - x), p);
            EXPECT_EQ(testing_support::pixelAt(right, 5, 7, 4 - y, x), p);
        }
}

TEST(Rotations, TurnsComposeBackToTheStart) {
    // Padding bytes are zero in the source, so whole byte vectors can be compared with results,
    // whose padding is always written as zero.
    const platform::Bytes source =
        testing_support::snapshotOf(5, 3, testing_support::distinctPixels(5, 3), 0);
    platform::Bytes four_left = source, four_right = source;
    for (int i = 0; i < 4; ++i) {
        four_left = turned(pixels::rotateLeft90(four_left));
        four_right = turned(pixels::rotateRight90(four_right));
    }
    EXPECT_EQ(four_left, source);
    EXPECT_EQ(four_right, source);
    EXPECT_EQ(turned(pixels::rotateRight90(turned(pixels::rotateLeft90(source)))), source);
    const platform::Bytes half = turned(pixels::rotate180(source));
    // Two quarter turns in the same direction must give a half turn byte for byte, header
    // included.
    EXPECT_EQ(turned(pixels::rotateLeft90(turned(pixels::rotateLeft90(source)))), half);
    EXPECT_EQ(turned(pixels::rotateRight90(turned(pixels::rotateRight90(source)))), half);
    EXPECT_EQ(turned(pixels::rotate180(half)), source);
}

// A 5 x 1 row is 15 bytes padded to 16, so there is one padding byte, here 0xFF.
TEST(Rotations, HalfTurnKeepsTheHeaderAndZeroesThePadding) {
    // 5 x 1: one padding byte per row, set in the source.
    const platform::Bytes source =
        testing_support::snapshotOf(5, 1, testing_support::distinctPixels(5, 1), 0xFF);
    const platform::Bytes result = turned(pixels::rotate180(source));
    ASSERT_EQ(result.size(), source.size());
    // The 54-byte header is copied unchanged, because a half turn keeps the width and height.
    EXPECT_TRUE(std::equal(source.begin(), source.begin() + 54, result.begin()));
    EXPECT_EQ(testing_support::paddingBytes(result, 5, 1), std::vector<std::uint8_t>{0});
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(testing_support::pixelAt(result, 5, 1, x, 0),
                  testing_support::pixelAt(source, 5, 1, 4 - x, 0));
}

// Three inputs are refused: a zero image data size, a file one byte short of its last row, and a 0
// x 0 snapshot.
TEST(Rotations, SnapshotsThatCannotBeWalkedAreRefused) {
    platform::Bytes no_size =
        testing_support::snapshotOf(4, 4, testing_support::distinctPixels(4, 4));
    platform::writeLe32(&no_size[34], 0);
    platform::Bytes cut = testing_support::snapshotOf(4, 4, testing_support::distinctPixels(4, 4));
    cut.pop_back();
    const platform::Bytes empty = platform::bmp::blankSnapshot(0, 0);
    for (const platform::Bytes* bad :
         std::initializer_list<const platform::Bytes*>{&no_size, &cut, &empty}) {
        // The optional converts to false when no value was returned.
        EXPECT_FALSE(pixels::rotateLeft90(*bad));
        EXPECT_FALSE(pixels::rotateRight90(*bad));
        EXPECT_FALSE(pixels::rotate180(*bad));
    }
}

}  // namespace
