// The pictures compiled into the program load as the view and the toolbar expect them.
#include <gtest/gtest.h>

#include <QImageReader>
#include <QPixmap>

namespace {

// Each read() decodes the next frame, and nextImageDelay() is then checked against the delay
// listed for that frame, so twelve reads cover every frame once.
TEST(Resources, ViewPictureIsTheLoopingTwelveFrameAnimation) {
    QImageReader reader(QStringLiteral(":/view/earth.gif"));
    ASSERT_TRUE(reader.canRead());
    EXPECT_EQ(reader.size(), QSize(476, 473));
    EXPECT_EQ(reader.imageCount(), 12);
    EXPECT_EQ(reader.loopCount(), -1);  // Qt's word for "forever"
    const int expected_delays_ms[] = {500, 200, 200, 200, 200, 200, 1000, 200, 200, 200, 200, 200};
    for (int frame = 0; frame < 12; ++frame) {
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << frame;
        EXPECT_EQ(reader.nextImageDelay(), expected_delays_ms[frame]) << frame;
    }
}

TEST(Resources, ToolbarImagesAndIconsHaveTheirSizes) {
    for (int i = 0; i < 21; ++i) {
        // arg(i, 2, 10, '0') pads to two digits, so i = 7 names ":/toolbar/07.png" and the loop
        // covers 00 to 20; a missing resource gives a null pixmap of size 0 x 0 and fails the
        // check.
        const QPixmap image(QStringLiteral(":/toolbar/%1.png").arg(i, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(image.size(), QSize(16, 15)) << i;
    }
    EXPECT_EQ(QPixmap(QStringLiteral(":/icons/recording.png")).size(), QSize(16, 16));
    EXPECT_EQ(QPixmap(QStringLiteral(":/icons/qinghe.png")).size(), QSize(32, 32));
}

}  // namespace
