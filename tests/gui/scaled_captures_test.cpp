// Captures on a screen that Qt scales by 2 (as Xft.dpi 192 or QT_SCALE_FACTOR=2 make it): the
// fake screen holds device pixels, the overlay lies over it in logical pixels, and every
// picture is the screen's device pixels, the frame included where the pointer went.
#include <gtest/gtest.h>

#include <QPixmap>
#include <QWindow>

#include "capture/device_pixels.h"
#include "capture/selection_geometry.h"
#include "support/capture_fixture.h"

namespace {

// Before the test program's QApplication exists: every window of this process is scaled.
const bool kScaledByTwo = [] {
    qputenv("QT_SCALE_FACTOR", "2");
    return true;
}();

using testing_support::patternScreen;
using testing_support::sendMouse;

class ScaledCapturesTest : public testing_support::CaptureFixture {};

TEST_F(ScaledCapturesTest, TheScreenAndTheDraggedRegionAreInDevicePixels) {
    ASSERT_TRUE(kScaledByTwo);
    ASSERT_EQ(window->devicePixelRatioF(), 2.0);
    const QImage frozen = patternScreen(640, 400, 3);
    screen.setScreen(frozen);

    press(platform::kVkF10);
    EXPECT_EQ(canvas().image(), frozen);

    press(platform::kVkF12);
    ASSERT_NE(overlay(), nullptr);
    EXPECT_EQ(overlay()->geometry(), QRect(0, 0, 320, 200));  // covers the 640 x 400 pixels
    EXPECT_EQ(overlay()->panel()->deviceSize(), QSize(640, 400));
    // A drag from logical (50, 50) to (102, 77) is one from device (100, 100) to (204, 154).
    QWidget* panel = overlay()->panel();
    sendMouse(panel, QEvent::MouseButtonPress, {50, 50}, Qt::LeftButton, Qt::LeftButton);
    sendMouse(panel, QEvent::MouseMove, {102, 77}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(overlay()->panel()->frame(), QRect(100, 100, 104, 54));

    // The panel shows the frozen screen pixel for pixel, the frame 2 device pixels wide.
    const QImage shown = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(640, 400));
    QImage expected = frozen;
    for (const QRect& strip : capture::frameRegion(QRect(100, 100, 104, 54)))
        for (int y = strip.top(); y <= strip.bottom(); ++y)
            for (int x = strip.left(); x <= strip.right(); ++x)
                expected.setPixel(x, y, qRgb(128, 128, 128));
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(overlay()->panel()->shownPicture(), expected);

    sendMouse(panel, QEvent::MouseButtonRelease, {102, 77}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(canvas().image(), frozen.copy(102, 102, 100, 50));
}

TEST(DevicePixelsTest, ConversionsCoverEveryDevicePixelAtWholeAndFractionalScales) {
    struct Case {
        qreal ratio;
        QRect logical;
        QRect device;  // what the logical rectangle covers
    };
    const Case cases[] = {
        {1.0, QRect(10, 20, 30, 40), QRect(10, 20, 30, 40)},
        {2.0, QRect(10, 20, 30, 40), QRect(20, 40, 60, 80)},
        {1.5, QRect(1, 1, 1, 1), QRect(1, 1, 2, 2)},  // 1.5 .. 3.0 touches pixels 1 and 2
        {1.5, QRect(2, 2, 2, 2), QRect(3, 3, 3, 3)},
        {1.25, QRect(0, 0, 5, 3), QRect(0, 0, 7, 4)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(capture::toDevicePixels(c.logical, c.ratio), c.device) << c.ratio;
        // And back: the logical rectangle covering those device pixels holds the original.
        EXPECT_TRUE(capture::toLogicalPixels(c.device, c.ratio).contains(c.logical)) << c.ratio;
    }
    // Qt's position of device pixel d is d / ratio; the conversion gives d back.
    for (qreal ratio : {1.0, 1.25, 1.5, 1.75, 2.0, 3.0})
        for (int d = 0; d < 500; ++d)
            ASSERT_EQ(capture::toDevicePixels(QPointF(d / ratio, d / ratio), ratio), QPoint(d, d))
                << ratio << " " << d;
    EXPECT_EQ(capture::logicalSizeCovering(QSize(1920, 1080), 1.5), QSize(1280, 720));
    EXPECT_EQ(capture::logicalSizeCovering(QSize(1366, 768), 1.5), QSize(911, 512));
    EXPECT_EQ(capture::logicalSizeCovering(QSize(1366, 768), 2.0), QSize(683, 384));
}

}  // namespace
