// A main window on the fake screen and fake hot keys, with the captures' waits, beeps and
// automatic saves recorded instead of waited, sounded and written.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <memory>
#include <vector>

#include "capture/captures.h"
#include "capture/image_view.h"
#include "platform/services.h"
#include "shell/main_window.h"
#include "support/scripted_dialogs.h"
#include "support/test_folders.h"

namespace testing_support {

// A screen whose every pixel differs from its neighbours, so a copy from the wrong place shows.
inline QImage patternScreen(int width_px, int height_px, int seed = 0) {
    QImage screen(width_px, height_px, QImage::Format_RGB32);
    for (int y = 0; y < height_px; ++y)
        for (int x = 0; x < width_px; ++x)
            screen.setPixel(
                x, y,
                qRgb((x * 3 + y * 7 + seed * 40) & 0xff, (x * 11 + y * 5 + seed * 90) & 0xff,
                     ((x ^ y) * 13 + seed * 20) & 0xff));
    return screen;
}

// Sends a mouse event to a widget as the window system would deliver it.
inline void sendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
                      Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

class CaptureFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::setServices({&hot_keys, &screen});
        window = std::make_unique<shell::MainWindow>();
        window->show();
        capture::Captures& captures = *window->captures();
        captures.setWait([this](int delay_ms) {
            waits.push_back({delay_ms, window->isVisible(), window->windowState()});
        });
        captures.setBeep([this] { ++beeps; });
        window->operations().AutoSaveCapture = [this] {
            auto_saves.push_back({window->isVisible(), canvas().size()});
        };
    }
    void TearDown() override {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::setServices({});
    }

    platform::Canvas& canvas() const { return *window->imageView()->mainCanvas(); }
    capture::SelectionOverlay* overlay() const { return window->captures()->overlay(); }
    // Lets deferred deletions run, as the event loop would after a handler.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void press(unsigned virtual_key) { ASSERT_TRUE(hot_keys.press(virtual_key)); }
    void drag(QPoint from, QPoint to) {
        ASSERT_NE(overlay(), nullptr);
        QWidget* panel = overlay()->panel();
        sendMouse(panel, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        sendMouse(panel, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        sendMouse(panel, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        sendMouse(panel, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    // A picture in the canvas that a capture must keep or replace.
    void givePreviousPicture() {
        const QImage previous = patternScreen(37, 23, 5);
        canvas().setImage(previous);
        previous_picture = canvas().image().copy();
    }

    struct Wait {
        int delay_ms;
        bool window_visible;
        Qt::WindowStates window_state;
    };
    struct AutoSave {
        bool window_visible;
        QSize picture_size;
    };

    // The window writes its skin kit and makes its folders in the program folder: one of its own.
    ProgramFolder program;
    platform::FakeHotKeys hot_keys;
    platform::FakeScreenSource screen{patternScreen(640, 400)};
    ScriptedDialogs dialogs;
    std::unique_ptr<shell::MainWindow> window;
    std::vector<Wait> waits;
    std::vector<AutoSave> auto_saves;
    int beeps = 0;
    QImage previous_picture;
};

}  // namespace testing_support
