#include "capture/captures.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <chrono>
#include <thread>
#include <utility>

#include "capture/clipboard_picture.h"
#include "capture/device_pixels.h"
#include "capture/image_view.h"
#include "platform/dialogs.h"
#include "platform/services.h"

namespace capture {

namespace {

// The overlay's place in Qt's logical coordinates: over the primary screen (at 0, 0 but on
// some multi-screen setups), covering its device pixels at the screen's scale.
QRect overlayRect(const QSize& screen_size_px) {
    QPoint origin;
    qreal ratio = 1.0;
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        origin = primary->geometry().topLeft();
        ratio = primary->devicePixelRatio();
    }
    return QRect(origin, logicalSizeCovering(screen_size_px, ratio));
}

}  // namespace

Captures::Captures(QWidget& main_window, ImageView& view)
    : QObject(&view), main_window_(main_window), view_(view) {
    wait_ = [](int delay_ms) { std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms)); };
    beep_ = [] { QApplication::beep(); };
}

Captures::~Captures() {
    delete overlay_.data();
}

// Marks a capture as running for as long as it lives; a request that came meanwhile runs
// once it has returned.
class Captures::Running {
  public:
    explicit Running(Captures& captures) : captures_(captures) {
        captures_.capture_running_ = true;
    }
    ~Running() { captures_.finishRunning(); }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

  private:
    Captures& captures_;
};

bool Captures::deferIfRunning(void (Captures::*request)()) {
    // A desktop's portal is awaited in an event loop, where a hot key or a timer can ask for
    // another capture; started there, it would run inside the first. It waits its turn, as a
    // key pressed during an X11 capture waits in the queue (the latest request wins).
    if (!capture_running_) return false;
    deferred_ = request;
    return true;
}

void Captures::finishRunning() {
    capture_running_ = false;
    if (const auto request = std::exchange(deferred_, nullptr))
        QTimer::singleShot(0, this, [this, request] { (this->*request)(); });
}

platform::ScreenSource& Captures::screen() const {
    return *platform::services().screen;
}

void Captures::AutoSaveCapture() {
    if (auto_save_) auto_save_();
}

SelectionOverlay& Captures::loadOverlay() {
    if (!overlay_) {
        overlay_ = new SelectionOverlay(overlayRect(screen().screenSize()));
        connect(overlay_, &SelectionOverlay::regionChosen, this, &Captures::finishRegionCapture);
        connect(overlay_, &SelectionOverlay::cancelled, this, &Captures::cancelRegionSelection);
    }
    return *overlay_;
}

void Captures::destroyOverlay() {
    if (!overlay_) return;
    SelectionOverlay* overlay = overlay_;
    overlay_ = nullptr;
    overlay->hide();
    view_.setCoveredByOverlay(false);
    // Its own mouse handler may be what ends it.
    overlay->deleteLater();
}

void Captures::settleScreen() {
    platform::ScreenSource& source = screen();
    source.syncWithDisplay();
    // Paints only: a key or click that arrives meanwhile waits until the capture is done.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    source.syncWithDisplay();
}

QImage Captures::screenAsShown() {
    if (overlay_ && overlay_->isVisible()) return overlay_->panel()->shownPicture();
    settleScreen();
    return screen().grabScreen();
}

void Captures::reportFailedGrab() {
    // An empty reason: the user ended it (a desktop's dialog cancelled), nothing to say.
    const QString reason = screen().lastFailure();
    if (!reason.isEmpty()) platform::messageBox(reason, platform::kMbIconStop, {}, &main_window_);
}

void Captures::CaptureFullScreen() {
    if (deferIfRunning(&Captures::CaptureFullScreen)) return;
    const Running running(*this);
    const auto main_handle = static_cast<platform::WindowHandle>(main_window_.winId());
    // A minimised main window is off the screen already; hiding and showing it again would
    // bring it back, and the window's state is the automatic save's to change.
    const bool hide_main_window = !screen().isWindowMinimized(main_handle);
    if (hide_main_window) {
        main_window_.hide();
        screen().waitUntilWindowHidden(main_handle, kWindowHideTimeout_ms);
    }
    wait_(kWaitBeforeCapture_ms);
    view_.resetScrollPositions();
    const QImage shown = screenAsShown();
    if (shown.isNull()) {
        // No picture: the canvas keeps the one it has, nothing is saved.
        destroyOverlay();
        if (hide_main_window) {
            screen().showNextInNormalState(main_handle);
            main_window_.show();
        }
        reportFailedGrab();
        return;
    }
    const QSize size = screen().screenSize();
    platform::Canvas& canvas = *view_.mainCanvas();
    canvas.place(0, 0, size.width(), size.height());
    canvas.copyFromImage(shown, QRect(QPoint(0, 0), size), 0, 0);
    destroyOverlay();
    view_.UpdateScrollRanges();
    putPictureOnClipboard(canvas.image());
    beep_();
    if (hide_main_window) {
        screen().showNextInNormalState(main_handle);
        main_window_.show();
    }
    AutoSaveCapture();
}

void Captures::CaptureForegroundWindow() {
    if (deferIfRunning(&Captures::CaptureForegroundWindow)) return;
    const Running running(*this);
    if (screen().windowChosenByUser()) {
        captureWindowChosenByUser();
        return;
    }
    settleScreen();
    wait_(kWaitBeforeCapture_ms);
    view_.resetScrollPositions();
    const QRect window_rect = screen().foregroundWindowRect();
    if (window_rect.isEmpty()) {
        // No window to be had: the picture stays as it was. Where the screen cannot be read
        // at all, the user is told why.
        destroyOverlay();
        reportFailedGrab();
        return;
    }
    const QImage shown = screenAsShown();
    if (shown.isNull()) {
        destroyOverlay();
        reportFailedGrab();
        return;
    }
    platform::Canvas& canvas = *view_.mainCanvas();
    // The parts of the window beyond the screen stay the canvas's black background.
    canvas.place(0, 0, window_rect.width(), window_rect.height());
    canvas.clear();
    canvas.copyFromImage(shown, window_rect, 0, 0);
    destroyOverlay();
    view_.UpdateScrollRanges();
    putPictureOnClipboard(canvas.image());
    beep_();
    AutoSaveCapture();
}

void Captures::captureWindowChosenByUser() {
    // The desktop's dialog shows the screen as it is: an open selection would cover it.
    destroyOverlay();
    settleScreen();
    view_.resetScrollPositions();
    const QImage chosen = screen().chooseWindowPicture();
    if (chosen.isNull()) {
        reportFailedGrab();
        return;
    }
    platform::Canvas& canvas = *view_.mainCanvas();
    canvas.place(0, 0, chosen.width(), chosen.height());
    canvas.copyFromImage(chosen, chosen.rect(), 0, 0);
    view_.UpdateScrollRanges();
    beep_();
    AutoSaveCapture();
}

void Captures::BeginRegionSelection() {
    if (deferIfRunning(&Captures::BeginRegionSelection)) return;
    const Running running(*this);
    view_.resetScrollPositions();
    // While the overlay is shown, the new snapshot is what it shows; the drag goes on.
    const QImage snapshot = screenAsShown();
    if (snapshot.isNull()) {
        reportFailedGrab();
        return;
    }
    SelectionOverlay& overlay = loadOverlay();
    overlay.panel()->setBackgroundPicture(snapshot);
    // A Wayland client cannot place its windows: the compositor puts a full-screen one over
    // the whole screen, above its panels.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        overlay.showFullScreen();
    else
        overlay.show();
    overlay.raise();
    view_.setCoveredByOverlay(true);
    overlay.panel()->setCursor(Qt::CrossCursor);
}

void Captures::finishRegionCapture(const QRect& area) {
    if (!overlay_) return;
    if (area.width() <= 0 || area.height() <= 0) {
        // Under 5 pixels wide or high there is nothing inside the frame.
        cancelRegionSelection();
        return;
    }
    platform::Canvas& canvas = *view_.mainCanvas();
    canvas.place(0, 0, area.width(), area.height());
    canvas.clear();
    canvas.copyFromImage(overlay_->panel()->backgroundPicture(), area, 0, 0);
    overlay_->hide();
    overlay_->panel()->unsetCursor();
    view_.UpdateScrollRanges();
    putPictureOnClipboard(canvas.image());
    AutoSaveCapture();
    destroyOverlay();
    beep_();
}

void Captures::cancelRegionSelection() {
    if (!overlay_) return;
    overlay_->hide();
    overlay_->panel()->unsetCursor();
    main_window_.show();
    destroyOverlay();
}

}  // namespace capture
