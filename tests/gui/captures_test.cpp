// The three captures on the fake screen: what lands in MainCanvas, the order of hiding,
// waiting, beeping and saving, and the selection overlay driven with mouse events.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMovie>
#include <QRegion>

#include "capture/selection_geometry.h"
#include "support/capture_fixture.h"

namespace {

using testing_support::patternScreen;
using testing_support::sendMouse;

// All state comes from CaptureFixture: the fake screen, the waits, beeps and auto_saves logs,
// press, drag and settle.
class CapturesTest : public testing_support::CaptureFixture {};

// The picture the overlay would give for an area of the frozen screen, black beyond it.
QImage areaOf(const QImage& screen, const QRect& area) {
    // The fill leaves pixels beyond the screen black. Area (-20,-10,60,30) gives 20 black columns
    // on the left and 10 black rows on top.
    QImage out(area.size(), QImage::Format_RGB32);
    out.fill(Qt::black);
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            if (screen.rect().contains(area.left() + x, area.top() + y))
                out.setPixel(x, y, screen.pixel(area.left() + x, area.top() + y));
    return out;
}

TEST_F(CapturesTest, FullScreenHidesTheWindowWaitsAndCopiesTheWholeScreen) {
    // The bar is moved off 0 first, to show that a capture resets it and recomputes its maximum
    // from the new 640x400 picture.
    window->imageView()->horizontalBar()->setMaximumPosition(50);
    window->imageView()->horizontalBar()->setPosition(20);
    press(platform::kVkF10);

    // One 300 ms wait, recorded while the window was hidden, so the window cannot appear in the
    // grab.
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_EQ(waits[0].delay_ms, 300);
    EXPECT_FALSE(waits[0].window_visible);  // hidden before the wait, so not in the picture
    ASSERT_EQ(screen.hiddenWaits().size(), 1u);
    // The hidden-wait log holds the handle of the window the capture waited on to vanish.
    EXPECT_EQ(screen.hiddenWaits()[0], static_cast<platform::WindowHandle>(window->winId()));

    EXPECT_EQ(canvas().size(), QSize(640, 400));
    EXPECT_EQ(canvas().pos(), QPoint(0, 0));
    EXPECT_EQ(canvas().image(), screen.grabScreen());
    const capture::ImageView& view = *window->imageView();
    EXPECT_EQ(view.horizontalBar()->position(), 0);
    EXPECT_EQ(view.horizontalBar()->maximumPosition(), 640 - view.pictureBox()->width() + 3);
    EXPECT_EQ(view.verticalBar()->maximumPosition(), 400 - view.pictureBox()->height() + 3);

    EXPECT_EQ(beeps, 1);
    ASSERT_EQ(auto_saves.size(), 1u);
    // Together with the wait record this fixes the order: hide, wait, grab, show again, then save.
    EXPECT_TRUE(auto_saves[0].window_visible);  // shown again before the save step
    EXPECT_EQ(auto_saves[0].picture_size, QSize(640, 400));
    EXPECT_EQ(overlay(), nullptr);
}

// A minimized window is not hidden or waited on to vanish, but the 300 ms wait still happens and
// the window stays minimized.
TEST_F(CapturesTest, FullScreenLeavesAMinimisedWindowAsItIs) {
    window->showMinimized();
    screen.setWindowMinimized(true);
    press(platform::kVkF10);
    // Off the screen already: not hidden, not waited for, and not shown again by the capture.
    EXPECT_TRUE(screen.hiddenWaits().empty());
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_TRUE(waits[0].window_state & Qt::WindowMinimized);
    EXPECT_EQ(canvas().image(), screen.grabScreen());
    ASSERT_EQ(auto_saves.size(), 1u);
    EXPECT_TRUE(window->isMinimized());
}

// The pictureBox movie runs only while it can be seen. The overlay, a picture that covers the box,
// minimizing or hiding stop it; ending those starts it again.
TEST_F(CapturesTest, TheBuiltInPictureIsAnimatedOnlyWhileItCanBeSeen) {
    const capture::ImageView& view = *window->imageView();
    const QMovie* movie = view.pictureBox()->movie();
    ASSERT_NE(movie, nullptr);
    auto running = [&] { return movie->state() == QMovie::Running; };
    EXPECT_TRUE(running());

    press(platform::kVkF12);  // the overlay lies over the screen
    EXPECT_FALSE(running());
    // A right button release on the panel ends the selection without a picture.
    sendMouse(overlay()->panel(), QEvent::MouseButtonRelease, {5, 5}, Qt::RightButton,
              Qt::NoButton);
    settle();
    EXPECT_TRUE(running());

    // A picture that covers the view hides it; a small one and no picture leave it seen.
    screen.setScreen(patternScreen(1000, 700));
    press(platform::kVkF10);
    EXPECT_FALSE(running());
    canvas().setPanelSize(40, 30);
    EXPECT_TRUE(running());
    // A panel exactly as large as the box counts as covering it; 40x30 and 2x2 do not.
    canvas().setPanelSize(view.pictureBox()->width(), view.pictureBox()->height());
    EXPECT_FALSE(running());
    canvas().setPanelSize(2, 2);
    EXPECT_TRUE(running());

    window->showMinimized();
    EXPECT_FALSE(running());
    window->showNormal();
    EXPECT_TRUE(running());
    window->hide();
    EXPECT_FALSE(running());
}

// F11 copies the foreground window's rectangle with this window left visible through the wait. The
// canvas takes the rectangle's full size even where it lies off the screen.
TEST_F(CapturesTest, ForegroundWindowTakesItsOuterRectangleWithoutHidingTheWindow) {
    struct Case {
        const char* name;
        QRect rect;
    };
    const Case cases[] = {
        {"inside the screen", QRect(30, 40, 200, 120)},
        {"beyond the bottom-right corner", QRect(600, 380, 100, 50)},
        {"beyond the top-left corner", QRect(-20, -10, 60, 30)},
    };
    for (const Case& c : cases) {
        // Cleared on each pass so waits[0] belongs to this case.
        waits.clear();
        screen.setForegroundWindowRect(c.rect);
        press(platform::kVkF11);
        ASSERT_EQ(waits.size(), 1u) << c.name;
        EXPECT_EQ(waits[0].delay_ms, 300) << c.name;
        EXPECT_TRUE(waits[0].window_visible) << c.name;
        EXPECT_EQ(canvas().size(), c.rect.size()) << c.name;
        // The parts beyond the screen are black.
        EXPECT_EQ(canvas().image(), areaOf(screen.grabScreen(), c.rect)) << c.name;
    }
    EXPECT_EQ(beeps, 3);
    EXPECT_EQ(auto_saves.size(), 3u);
    EXPECT_TRUE(screen.hiddenWaits().empty());
}

// An empty rectangle from the foreground query means no capture: the picture, beeps and saves stay
// as they were.
TEST_F(CapturesTest, AFailedForegroundQueryKeepsThePreviousPicture) {
    givePreviousPicture();
    screen.setForegroundWindowRect(QRect());
    press(platform::kVkF11);
    EXPECT_EQ(canvas().image(), previous_picture);
    EXPECT_EQ(beeps, 0);
    EXPECT_TRUE(auto_saves.empty());
}

// The picture is the inside of a frame 2 pixels wide, so each side loses 4. (100,100) to (204,154)
// is 104 by 54, giving 100 by 50 at (102,102), whichever corners are used.
TEST_F(CapturesTest, RegionTakesTheInsideOfTheFrameFromTheFrozenScreen) {
    struct Case {
        QPoint from, to;
        QRect area;  // of the frozen screen
    };
    const Case cases[] = {
        {{100, 100}, {204, 154}, QRect(102, 102, 100, 50)},
        {{204, 154}, {100, 100}, QRect(102, 102, 100, 50)},
        {{204, 100}, {100, 154}, QRect(102, 102, 100, 50)},
        {{10, 20}, {15, 60}, QRect(12, 22, 1, 36)},  // 5 pixels wide: 1 pixel
        {{10, 20}, {50, 26}, QRect(12, 22, 36, 2)},  // 6 pixels high: 2 pixels
    };
    int selections = 0;
    for (const Case& c : cases) {
        // Each case has its own pattern, so a frozen copy kept from an earlier case would not
        // match.
        const QImage frozen = patternScreen(640, 400, ++selections);
        screen.setScreen(frozen);
        press(platform::kVkF12);
        ASSERT_NE(overlay(), nullptr);
        EXPECT_TRUE(overlay()->isVisible());
        EXPECT_EQ(overlay()->panel()->cursor().shape(), Qt::CrossCursor);
        // The screen changes under the overlay; the picture comes from the frozen one.
        screen.setScreen(patternScreen(640, 400, 99));
        drag(c.from, c.to);
        EXPECT_EQ(canvas().image(), frozen.copy(c.area)) << c.from.x() << "," << c.from.y();
        EXPECT_EQ(overlay(), nullptr);
        settle();
        // After settle the overlay is gone from the window's children, destroyed and not only
        // hidden.
        EXPECT_EQ(window->findChild<capture::SelectionOverlay*>(), nullptr);
    }
    EXPECT_EQ(beeps, selections);
    ASSERT_EQ(auto_saves.size(), static_cast<std::size_t>(selections));
    EXPECT_EQ(auto_saves[0].picture_size, QSize(100, 50));
    EXPECT_TRUE(waits.empty());  // no wait: the snapshot is taken at once
}

// A drag 4 pixels across leaves 4 minus 4, nothing inside the frame, and a right press during a
// drag cancels it; both end the selection with the old picture kept.
TEST_F(CapturesTest, SelectionsUnderFivePixelsAndRightClicksEndWithoutAPicture) {
    struct Case {
        const char* name;
        QPoint from, to;
        bool right_click_mid_drag;
    };
    const Case cases[] = {
        {"release at the press point", {50, 50}, {50, 50}, false},
        {"4 pixels wide", {50, 50}, {54, 90}, false},
        {"4 pixels high", {50, 50}, {90, 46}, false},
        {"right button in the middle of a drag", {50, 50}, {150, 150}, true},
    };
    givePreviousPicture();
    for (const Case& c : cases) {
        press(platform::kVkF12);
        QWidget* panel = overlay()->panel();
        sendMouse(panel, QEvent::MouseButtonPress, c.from, Qt::LeftButton, Qt::LeftButton);
        sendMouse(panel, QEvent::MouseMove, c.to, Qt::NoButton, Qt::LeftButton);
        if (c.right_click_mid_drag) {
            sendMouse(panel, QEvent::MouseButtonPress, c.to, Qt::RightButton,
                      Qt::LeftButton | Qt::RightButton);
            sendMouse(panel, QEvent::MouseButtonRelease, c.to, Qt::RightButton, Qt::LeftButton);
        } else {
            sendMouse(panel, QEvent::MouseButtonRelease, c.to, Qt::LeftButton, Qt::NoButton);
        }
        EXPECT_EQ(overlay(), nullptr) << c.name;
        EXPECT_TRUE(window->isVisible()) << c.name;
        EXPECT_EQ(canvas().image(), previous_picture) << c.name;
        settle();
    }
    EXPECT_EQ(beeps, 0);
    EXPECT_TRUE(auto_saves.empty());
}

// A release with no press before it leaves the overlay open. A later drag from (20,30) to (60,70)
// is 40 by 40, giving 36x36.
TEST_F(CapturesTest, AReleaseWithoutAPressOnTheOverlayIsIgnored) {
    givePreviousPicture();
    press(platform::kVkF12);
    QWidget* panel = overlay()->panel();
    sendMouse(panel, QEvent::MouseButtonRelease, {300, 200}, Qt::LeftButton, Qt::NoButton);
    ASSERT_NE(overlay(), nullptr);
    EXPECT_TRUE(overlay()->isVisible());
    EXPECT_EQ(canvas().image(), previous_picture);
    // The selection still works afterwards.
    drag({20, 30}, {60, 70});
    EXPECT_EQ(canvas().size(), QSize(36, 36));
}

// F10 or F11 during a drag copies what the overlay shows, the frozen screen plus the current
// frame, with no new grab. The frame from (100,90) to (200,150) spans x 100 to 199 and y 90 to
// 149; F11 then crops to the foreground rectangle.
TEST_F(CapturesTest, FullScreenAndWindowKeysWhileSelectingCopyWhatTheOverlayShows) {
    for (unsigned key : {platform::kVkF10, platform::kVkF11}) {
        const QImage frozen = patternScreen(640, 400, 3);
        screen.setScreen(frozen);
        screen.setForegroundWindowRect(QRect(90, 80, 150, 100));
        press(platform::kVkF12);
        QWidget* panel = overlay()->panel();
        sendMouse(panel, QEvent::MouseButtonPress, {100, 90}, Qt::LeftButton, Qt::LeftButton);
        sendMouse(panel, QEvent::MouseMove, {200, 150}, Qt::NoButton, Qt::LeftButton);
        screen.setScreen(patternScreen(640, 400, 7));  // the live screen is not what is copied
        const int grabs = screen.grabCount();

        press(key);
        // The frozen picture with the grey frame from (100, 90) to (199, 149) on it.
        QImage shown = frozen.copy();
        for (const QRect& strip : capture::frameRegion(QRect(100, 90, 100, 60)))
            for (int y = strip.top(); y <= strip.bottom(); ++y)
                for (int x = strip.left(); x <= strip.right(); ++x)
                    shown.setPixel(x, y, qRgb(128, 128, 128));
        if (key == platform::kVkF10)
            EXPECT_EQ(canvas().image(), shown);
        else
            EXPECT_EQ(canvas().image(), shown.copy(90, 80, 150, 100));
        EXPECT_EQ(screen.grabCount(), grabs);
        EXPECT_EQ(overlay(), nullptr);
        EXPECT_TRUE(window->isVisible());
        settle();
    }
    EXPECT_EQ(beeps, 2);
}

// F12 during a drag keeps the same overlay. Its background becomes the shown picture with the old
// frame on it, and the drag goes on from (10,10).
TEST_F(CapturesTest, RegionKeyWhileSelectingTakesWhatTheOverlayShowsAndKeepsTheDrag) {
    const QImage frozen = patternScreen(640, 400, 4);
    screen.setScreen(frozen);
    press(platform::kVkF12);
    capture::SelectionOverlay* first = overlay();
    QWidget* panel = first->panel();
    sendMouse(panel, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    sendMouse(panel, QEvent::MouseMove, {60, 40}, Qt::NoButton, Qt::LeftButton);
    const QImage shown_before = first->panel()->shownPicture();

    screen.setScreen(patternScreen(640, 400, 8));
    press(platform::kVkF12);
    ASSERT_EQ(overlay(), first);  // the same overlay, not a second one
    EXPECT_EQ(first->panel()->backgroundPicture(), shown_before);
    EXPECT_EQ(first->state().SelectionDragging, 1);
    EXPECT_EQ(first->state().SelectionStartX, 10);
    EXPECT_EQ(first->state().SelectionStartY, 10);

    sendMouse(panel, QEvent::MouseMove, {110, 90}, Qt::NoButton, Qt::LeftButton);
    sendMouse(panel, QEvent::MouseButtonRelease, {110, 90}, Qt::LeftButton, Qt::NoButton);
    // (10,10) to (110,90) is 100 by 80, giving 96x76 from (12,12) onward.
    ASSERT_EQ(canvas().size(), QSize(96, 76));
    // The old frame's bottom edge (rows 38 and 39) is part of the new snapshot.
    EXPECT_EQ(canvas().image().pixel(40, 38 - 12), qRgb(128, 128, 128));
    // Canvas (40,20) is screen (52,32), inside the old frame, so it keeps the frozen pixel.
    EXPECT_EQ(canvas().image().pixel(40, 20), frozen.pixel(52, 32));
}

// The overlay fills the 640x400 screen, has no frame and stays on top, shows the grabbed screen
// and starts with no drag.
TEST_F(CapturesTest, TheOverlayCoversTheScreenAboveEverythingWithoutAFrame) {
    press(platform::kVkF12);
    capture::SelectionOverlay* shown = overlay();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->geometry(), QRect(0, 0, 640, 400));
    EXPECT_EQ(shown->panel()->geometry(), QRect(0, 0, 640, 400));
    EXPECT_EQ(shown->panel()->objectName(), QStringLiteral("画板1"));
    const Qt::WindowFlags flags = shown->windowFlags();
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::X11BypassWindowManagerHint);  // no task-bar entry
    EXPECT_EQ(shown->panel()->backgroundPicture(), screen.grabScreen());
    EXPECT_EQ(shown->state().SelectionDragging, 0);
}

// Each move repaints only the strips the frame leaves and enters, and what the screen then
// shows is the frozen picture with the latest frame alone: no trails.
TEST_F(CapturesTest, MovingTheFrameRepaintsOnlyWhatChangedAndLeavesNoTrails) {
    press(platform::kVkF12);
    capture::SelectionPanel* panel = overlay()->panel();
    QCoreApplication::processEvents();

    // Collects the region of every paint event. It returns false, so each event still reaches the
    // panel and is painted.
    struct PaintLog : QObject {
        QRegion painted;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
    } log;
    panel->installEventFilter(&log);

    // What the screen holds: painted in full once, then only where paint events go.
    QImage on_screen(panel->size(), QImage::Format_RGB32);
    // A full first render; after this only painted regions are copied in, as a real screen is
    // updated.
    panel->render(&on_screen);

    sendMouse(panel, QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton);
    QRect previous;
    for (QPoint to : {QPoint(300, 200), QPoint(250, 150), QPoint(400, 120), QPoint(90, 60)}) {
        log.painted = QRegion();
        sendMouse(panel, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        QCoreApplication::processEvents();
        const QRect frame = capture::frameRect({100, 100}, to);
        // On the first move the previous frame is empty, so only the new frame's strips may be
        // painted. Later moves may also repaint the strips the old frame leaves.
        const QRegion allowed = capture::frameRegion(previous) + capture::frameRegion(frame);
        EXPECT_FALSE(log.painted.isEmpty());
        EXPECT_TRUE((log.painted - allowed).isEmpty()) << to.x() << "," << to.y();
        // Copies in only what was painted. Any strip left unrepainted would remain in on_screen as
        // a trail and fail the final comparisons.
        panel->render(&on_screen, log.painted.boundingRect().topLeft(), log.painted);
        previous = frame;
    }
    EXPECT_EQ(on_screen, panel->shownPicture());
    QImage expected = screen.grabScreen();
    for (const QRect& strip : capture::frameRegion(previous))
        for (int y = strip.top(); y <= strip.bottom(); ++y)
            for (int x = strip.left(); x <= strip.right(); ++x)
                expected.setPixel(x, y, qRgb(128, 128, 128));
    EXPECT_EQ(on_screen, expected);
    panel->removeEventFilter(&log);
}

// Closing the window must destroy an open overlay, which leaves the QPointer null, and unregister
// every hot key.
TEST_F(CapturesTest, ClosingTheWindowDestroysAnOpenSelection) {
    press(platform::kVkF12);
    QPointer<capture::SelectionOverlay> shown = overlay();
    window->close();
    settle();
    EXPECT_TRUE(shown.isNull());
    EXPECT_EQ(hot_keys.registeredCount(), 0u);
}

}  // namespace
