// The three captures: the whole screen, the foreground window, and a region dragged on a
// frozen picture of the screen (SelectionOverlay). Each puts its picture into the view's
// MainCanvas, sets the scroll ranges, puts it on the clipboard, beeps and hands over to the
// automatic save. When the screen source gives no picture, the capture says why in a message
// box, keeps the picture it had and saves nothing.
#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <functional>

#include "capture/selection_overlay.h"

class QWidget;

namespace platform {
class ScreenSource;
}

namespace capture {

class ImageView;

inline constexpr int kWaitBeforeCapture_ms = 300;
// How long a capture waits at most for the window manager to take a window off the screen.
inline constexpr int kWindowHideTimeout_ms = 1000;

class Captures : public QObject {
    Q_OBJECT
  public:
    // main_window is hidden for the whole-screen capture and shown after a cancelled region.
    Captures(QWidget& main_window, ImageView& view);
    ~Captures() override;

    void CaptureFullScreen();
    void CaptureForegroundWindow();
    // Shows the overlay and returns; the region capture ends in the overlay's handlers.
    void BeginRegionSelection();

    // Handlers of the menu items 全屏截图, 窗口截图 and 选取截图.
    void OnMenuFullScreenCapture() { CaptureFullScreen(); }
    void OnMenuWindowCapture() { CaptureForegroundWindow(); }
    void OnMenuRegionCapture() { BeginRegionSelection(); }

    // The loaded overlay, or null.
    SelectionOverlay* overlay() const { return overlay_; }
    // Hides and destroys a loaded overlay (also on exit).
    void destroyOverlay();

    // The last step of every capture: AutoSaveCapture, which the saving supplies.
    void setAutoSaveCapture(std::function<void()> auto_save) { auto_save_ = std::move(auto_save); }
    // The blocking wait before a capture; tests shorten it.
    void setWait(std::function<void(int delay_ms)> wait) { wait_ = std::move(wait); }
    void setBeep(std::function<void()> beep) { beep_ = std::move(beep); }

  private:
    void finishRegionCapture(const QRect& area);  // the rest of OnOverlayLeftButtonUp
    void cancelRegionSelection();                 // the rest of OnOverlayRightButtonUp

    platform::ScreenSource& screen() const;
    SelectionOverlay& loadOverlay();
    // What the screen shows: the overlay's picture while it is shown (it covers the screen),
    // else a fresh grab.
    QImage screenAsShown();
    // Lets windows we just closed or hid leave the screen and our own windows repaint what
    // they uncovered, so that the grab sees the screen as the user will have seen it.
    void settleScreen();
    void AutoSaveCapture();
    // Where the desktop lets the user pick the window in its own dialog (Wayland).
    void captureWindowChosenByUser();
    // Tells the user why the grab gave no picture.
    void reportFailedGrab();

    QWidget& main_window_;
    ImageView& view_;
    QPointer<SelectionOverlay> overlay_;
    std::function<void()> auto_save_;
    std::function<void(int)> wait_;
    std::function<void()> beep_;

    // One capture at a time (captures.cpp).
    class Running;
    bool deferIfRunning(void (Captures::*request)());
    void finishRunning();
    bool capture_running_ = false;
    void (Captures::*deferred_)() = nullptr;
};

}  // namespace capture
