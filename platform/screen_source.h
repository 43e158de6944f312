// Where the pixels of the screen, the pointer and the foreground window come from.
// Coordinates are those of the primary screen: (0, 0) is its top-left corner.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <memory>
#include <vector>

#include "platform/window_handle.h"

namespace platform {

class ScreenSource {
  public:
    virtual ~ScreenSource() = default;
    // Size of the primary screen in pixels.
    virtual QSize screenSize() = 0;
    // The whole primary screen as it shows now (QImage::Format_RGB32, screen size).
    virtual QImage grabScreen() = 0;
    // Grabs into a reused image of the screen's size; false when the grab failed. The
    // recorder calls this every pass: with a target of the right size and format that
    // nothing else shares, implementations write into it without allocating.
    virtual bool grabScreenInto(QImage& target) {
        target = grabScreen();
        return !target.isNull();
    }
    // The mouse pointer in screen coordinates.
    virtual QPoint pointerPosition() = 0;
    // Outer rectangle (frame included) of the window the user works in; empty when unknown.
    virtual QRect foregroundWindowRect() = 0;

    // Returns once the display has carried out every request sent so far (a window hidden,
    // a menu closed), so that the next grab sees their effect.
    virtual void syncWithDisplay() {}
    // Waits, at most timeout_ms, until the window and the frame the window manager put
    // around it are off the screen after a hide or a minimise.
    virtual void waitUntilWindowHidden(WindowHandle window, int timeout_ms) {
        (void)window;
        (void)timeout_ms;
    }
    // Whether the window manager keeps our top-level window minimised (iconic).
    virtual bool isWindowMinimized(WindowHandle window) {
        (void)window;
        return false;
    }
    // Whether the window manager shows our top-level window on the screen in the normal state
    // (viewable, not iconic); false where the platform cannot tell.
    virtual bool isWindowShownNormally(WindowHandle window) {
        (void)window;
        return false;
    }
    // Makes the next show of a hidden top-level window bring it up in the normal state. A
    // window the program minimised and the window manager restored would otherwise come back
    // minimised: the window's hint for its next show still says so.
    virtual void showNextInNormalState(WindowHandle window) { (void)window; }

    // Why the last grab gave no picture, in words for the user; empty when the user ended it
    // (a cancelled desktop dialog) or nothing failed.
    virtual QString lastFailure() { return {}; }
    // Why this source cannot feed a recording, in words for the user; empty when it can.
    virtual QString recordingUnavailableReason() { return {}; }
    // True where the desktop cannot tell which window is in front and where it is, and the
    // user picks the window in the desktop's own dialog instead (chooseWindowPicture).
    virtual bool windowChosenByUser() { return false; }
    // The picture of the window the user chose; null when cancelled or failed (lastFailure).
    virtual QImage chooseWindowPicture() { return {}; }
};

// A screen made of a picture, for tests only: the program never makes one (tests install it
// with setServices).
class FakeScreenSource final : public ScreenSource {
  public:
    explicit FakeScreenSource(QImage screen = {});
    void setScreen(const QImage& screen) { screen_ = screen.convertToFormat(QImage::Format_RGB32); }
    void setPointer(QPoint pointer) { pointer_ = pointer; }
    void setForegroundWindowRect(QRect rect) { foreground_ = rect; }
    int grabCount() const { return grab_count_; }
    int syncCount() const { return sync_count_; }
    // The windows waited for with waitUntilWindowHidden, in order.
    const std::vector<WindowHandle>& hiddenWaits() const { return hidden_waits_; }

    QSize screenSize() override { return screen_.size(); }
    QImage grabScreen() override;
    bool grabScreenInto(QImage& target) override;
    QPoint pointerPosition() override { return pointer_; }
    QRect foregroundWindowRect() override { return foreground_; }
    void syncWithDisplay() override { ++sync_count_; }
    void waitUntilWindowHidden(WindowHandle window, int) override {
        hidden_waits_.push_back(window);
    }
    void setWindowMinimized(bool minimized) { window_minimized_ = minimized; }
    bool isWindowMinimized(WindowHandle) override { return window_minimized_; }
    void setWindowShownNormally(bool shown) { window_shown_normally_ = shown; }
    bool isWindowShownNormally(WindowHandle) override { return window_shown_normally_; }

  private:
    QImage screen_;
    QPoint pointer_;
    QRect foreground_;
    int grab_count_ = 0;
    int sync_count_ = 0;
    std::vector<WindowHandle> hidden_waits_;
    bool window_minimized_ = false;
    bool window_shown_normally_ = false;
};

// The screen for the session the program runs in (platform/session.h): X11 grabs, the
// Screenshot portal, or a null source that says why nothing can be captured.
std::unique_ptr<ScreenSource> createScreenSource();

}  // namespace platform
