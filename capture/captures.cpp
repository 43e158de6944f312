#include "capture/captures.h"

#include <QApplication>
#include <QScreen>
#include <chrono>
#include <thread>

#include "capture/clipboard_picture.h"
#include "capture/device_pixels.h"
#include "capture/image_view.h"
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

void Captures::CaptureFullScreen() {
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
    settleScreen();
    wait_(kWaitBeforeCapture_ms);
    view_.resetScrollPositions();
    const QRect window_rect = screen().foregroundWindowRect();
    if (window_rect.isEmpty()) {
        // No window to be had: the picture stays as it was.
        destroyOverlay();
        return;
    }
    const QImage shown = screenAsShown();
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

void Captures::BeginRegionSelection() {
    view_.resetScrollPositions();
    SelectionOverlay& overlay = loadOverlay();
    // While the overlay is shown, the new snapshot is what it shows; the drag goes on.
    overlay.panel()->setBackgroundPicture(screenAsShown());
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
