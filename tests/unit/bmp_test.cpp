#include "platform/bmp.h"

#include <gtest/gtest.h>

#include <QImage>

#include "platform/canvas.h"

namespace {

using platform::bmp::rowStride;

QImage patterned(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 7 + y) & 0xFF, (y * 13) & 0xFF, (x ^ y) & 0xFF));
    return image;
}

struct SizeCase {
    int width;
    int height;
    std::size_t stride;
};

class SnapshotLayout : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SnapshotLayout, HeaderRowsAndPaddingFollowTheBmpLayout) {
    const auto [w, h, stride] = GetParam();
    ASSERT_EQ(rowStride(w), stride);
    const QImage image = patterned(w, h);
    const platform::Bytes bmp = platform::snapshotFromImage(image);

    ASSERT_EQ(bmp.size(), 54 + stride * h);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(platform::readLe32(&bmp[2]), bmp.size());  // file size
    EXPECT_EQ(platform::readLe32(&bmp[10]), 54u);        // pixel offset
    EXPECT_EQ(platform::readLe32(&bmp[14]), 40u);        // info header size
    EXPECT_EQ(platform::readLe32(&bmp[18]), static_cast<std::uint32_t>(w));
    EXPECT_EQ(platform::readLe32(&bmp[22]), static_cast<std::uint32_t>(h));  // bottom-up
    EXPECT_EQ(platform::readLe16(&bmp[26]), 1);
    EXPECT_EQ(platform::readLe16(&bmp[28]), 24);
    EXPECT_EQ(platform::readLe32(&bmp[30]), 0u);          // no compression
    EXPECT_EQ(platform::readLe32(&bmp[34]), stride * h);  // pixel data size

    for (int stored = 0; stored < h; ++stored) {
        const std::uint8_t* row = &bmp[54 + stride * stored];
        const int y = h - 1 - stored;  // the first stored row is the bottom one
        for (int x = 0; x < w; x += std::max(1, w / 17)) {
            const QRgb px = image.pixel(x, y);
            ASSERT_EQ(row[x * 3 + 0], qBlue(px)) << "x " << x << " stored row " << stored;
            ASSERT_EQ(row[x * 3 + 1], qGreen(px));
            ASSERT_EQ(row[x * 3 + 2], qRed(px));
        }
        for (std::size_t pad = static_cast<std::size_t>(w) * 3; pad < stride; ++pad)
            ASSERT_EQ(row[pad], 0);
    }

    // Qt reads the same picture back, and so does our own reader.
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(bmp.data(), static_cast<int>(bmp.size()), "BMP"));
    EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGB32), image);
    EXPECT_EQ(platform::imageFromBmp(bmp), image);
}

INSTANTIATE_TEST_SUITE_P(Widths, SnapshotLayout,
                         ::testing::Values(SizeCase{1, 1, 4}, SizeCase{1, 3, 4}, SizeCase{2, 2, 8},
                                           SizeCase{3, 2, 12}, SizeCase{4, 5, 12},
                                           SizeCase{1366, 3, 4100}, SizeCase{1920, 2, 5760}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

TEST(SnapshotLayout, BlankSnapshotIsZeroPixelsWithAFullHeader) {
    const platform::Bytes blank = platform::bmp::blankSnapshot(5, 2);
    ASSERT_EQ(blank.size(), 54u + 16u * 2u);
    EXPECT_EQ(platform::readLe32(&blank[34]), 32u);
    for (std::size_t i = 54; i < blank.size(); ++i) EXPECT_EQ(blank[i], 0);
}

TEST(SnapshotLayout, ReaderRefusesWhatIsNoBmp) {
    const platform::Bytes text = {'h', 'e', 'l', 'l', 'o'};
    EXPECT_FALSE(platform::bmp::readHeader(text));
    EXPECT_TRUE(platform::imageFromBmp(text).isNull());
    // A header that promises more rows than the file holds is not read past its end, and the
    // missing row is not made up either (Qt's reader would leave it as the memory happened to
    // be): such a file is no picture. The same file whole is one.
    const QImage whole = patterned(10, 10);
    platform::Bytes cut = platform::snapshotFromImage(whole);
    EXPECT_EQ(platform::imageFromBmp(cut), whole);
    cut.resize(cut.size() - rowStride(10));
    EXPECT_TRUE(platform::imageFromBmp(cut).isNull());
}

}  // namespace
