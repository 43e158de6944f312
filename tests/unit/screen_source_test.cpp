// Grabbing into a reused image: no new memory for an image nothing else shares, a fresh one
// for an image that is shared, and the X pixel rows turned into Format_RGB32.
#include "platform/screen_source.h"

#include <gtest/gtest.h>

#include "platform/x11/x11_screen_source.h"

namespace {

QImage numbered(int width_px, int height_px) {
    QImage image(width_px, height_px, QImage::Format_RGB32);
    for (int y = 0; y < height_px; ++y)
        for (int x = 0; x < width_px; ++x) image.setPixel(x, y, qRgb(x, y, x ^ y));
    return image;
}

TEST(FakeScreenSourceTest, GrabIntoReusesAnUnsharedTargetAndLeavesASharedOneAlone) {
    platform::FakeScreenSource source(numbered(40, 30));
    QImage target(40, 30, QImage::Format_RGB32);
    target.fill(Qt::white);
    const uchar* memory = target.constBits();
    ASSERT_TRUE(source.grabScreenInto(target));
    EXPECT_EQ(target.constBits(), memory);
    EXPECT_EQ(target, numbered(40, 30));

    const QImage kept = target;  // a copy that must not change under the next grab
    source.setScreen(numbered(40, 30).mirrored(true, false));
    ASSERT_TRUE(source.grabScreenInto(target));
    EXPECT_EQ(kept, numbered(40, 30));
    EXPECT_EQ(target, numbered(40, 30).mirrored(true, false));

    QImage wrong_size(10, 10, QImage::Format_RGB32);
    ASSERT_TRUE(source.grabScreenInto(wrong_size));
    EXPECT_EQ(wrong_size.size(), QSize(40, 30));
    EXPECT_EQ(source.grabCount(), 3);
}

TEST(X11PixelRowsTest, BgrxRowsBecomeOpaqueRgb32WhateverTheirFourthByte) {
    // Two rows of three pixels with a padded stride, fourth bytes 0x00 and 0x7f as servers
    // leave them.
    const std::uint8_t rows[] = {
        0x01, 0x02, 0x03, 0x00, 0x11, 0x12, 0x13, 0x7f, 0x21, 0x22, 0x23,
        0x00, 0xee, 0xee, 0xee, 0xee, 0x31, 0x32, 0x33, 0x00, 0x41, 0x42,
        0x43, 0x00, 0x51, 0x52, 0x53, 0x7f, 0xee, 0xee, 0xee, 0xee,
    };
    QImage image(3, 2, QImage::Format_RGB32);
    platform::x11::copyBgrxRows(rows, 16, image);
    const QRgb expected[2][3] = {{0xff030201, 0xff131211, 0xff232221},
                                 {0xff333231, 0xff434241, 0xff535251}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(reinterpret_cast<const QRgb*>(image.constScanLine(y))[x], expected[y][x]);
}

}  // namespace
