// Snapshots from 32-bit B, G, R, X pixels (screen grabs): every width from 1 to 9 pixels, so
// that the four-pixel steps and the pixels left over both meet odd row paddings.
#include <gtest/gtest.h>

#include "platform/bmp.h"

namespace {

TEST(BmpFromBgrx, EveryPixelLandsBottomUpWithZeroPaddingWhateverTheWidth) {
    for (int width = 1; width <= 9; ++width) {
        SCOPED_TRACE(width);
        const int height = 3;
        const std::size_t bytes_per_line = static_cast<std::size_t>(width) * 4 + 8;  // slack
        std::vector<std::uint8_t> pixels(bytes_per_line * height, 0xEE);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                std::uint8_t* p = pixels.data() + bytes_per_line * y + x * 4;
                p[0] = static_cast<std::uint8_t>(10 * x + y);  // blue
                p[1] = static_cast<std::uint8_t>(100 + x);     // green
                p[2] = static_cast<std::uint8_t>(200 + y);     // red
                p[3] = 0x5A;                                   // never stored
            }
        const platform::Bytes snapshot =
            platform::bmp::fromBgrx(pixels.data(), width, height, bytes_per_line);
        const std::size_t stride = platform::bmp::rowStride(width);
        ASSERT_EQ(snapshot.size(), 54 + stride * height);
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row = snapshot.data() + 54 + stride * (height - 1 - y);
            for (int x = 0; x < width; ++x) {
                EXPECT_EQ(row[x * 3 + 0], 10 * x + y) << x << "," << y;
                EXPECT_EQ(row[x * 3 + 1], 100 + x) << x << "," << y;
                EXPECT_EQ(row[x * 3 + 2], 200 + y) << x << "," << y;
            }
            for (std::size_t i = static_cast<std::size_t>(width) * 3; i < stride; ++i)
                EXPECT_EQ(row[i], 0) << "padding " << i;
        }
    }
}

}  // namespace
