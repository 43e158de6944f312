#include "capture/selection_overlay.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "capture/device_pixels.h"
#include "capture/selection_geometry.h"

namespace capture {

SelectionPanel::SelectionPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("画板1"));
    // Every pixel is painted from the picture; nothing needs clearing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

void SelectionPanel::setBackgroundPicture(const QImage& picture) {
    picture_ = picture.convertToFormat(QImage::Format_RGB32);
    update();
}

void SelectionPanel::setFrame(const QRect& frame) {
    if (frame == frame_) return;
    const QRegion changed = frameRegion(frame_) + frameRegion(frame);
    frame_ = frame;
    const qreal ratio = devicePixelRatioF();
    QRegion logical;
    for (const QRect& r : changed) logical += toLogicalPixels(r, ratio);
    update(logical);
}

QSize SelectionPanel::deviceSize() const {
    return picture_.isNull() ? toDevicePixels(rect(), devicePixelRatioF()).size() : picture_.size();
}

QImage SelectionPanel::shownPicture() const {
    QImage shown(deviceSize(), QImage::Format_RGB32);
    shown.fill(Qt::black);
    QPainter p(&shown);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(0, 0), picture_);
    for (const QRect& strip : frameRegion(frame_)) p.fillRect(strip, kFrameColor);
    return shown;
}

void SelectionPanel::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    // Painted in device pixels: one pixel of the frozen picture on each pixel of the screen,
    // crisp at any scale, and the frame exactly on the pixels the picture leaves out.
    const qreal ratio = devicePixelRatioF();
    p.scale(1 / ratio, 1 / ratio);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    QRegion dirty;
    for (const QRect& r : event->region()) dirty += toDevicePixels(r, ratio);
    const QRegion outside = dirty - QRegion(picture_.rect());
    for (const QRect& r : dirty) p.drawImage(r.topLeft(), picture_, r);
    for (const QRect& r : outside) p.fillRect(r, Qt::black);
    for (const QRect& strip : frameRegion(frame_).intersected(dirty))
        p.fillRect(strip, kFrameColor);
}

void SelectionPanel::followPointerOf(platform::WindowHandle window) {
    pointer_events_ = platform::watchPointerEvents(window);
}

QPoint SelectionPanel::devicePosition(const QMouseEvent* event,
                                      platform::PointerEventKind kind) const {
    const qreal ratio = devicePixelRatioF();
    // At a fractional scale Qt hands on positions rounded to whole logical pixels, which
    // cannot tell neighbouring device pixels apart; the window system's own event can.
    if (pointer_events_) {
        if (const std::optional<QPoint> exact =
                pointer_events_->claim(kind, event->position(), ratio))
            return *exact;
    }
    return toDevicePixels(event->position(), ratio);
}

void SelectionPanel::mousePressEvent(QMouseEvent* event) {
    const QPoint at = devicePosition(event, platform::PointerEventKind::Press);
    if (event->button() == Qt::LeftButton)
        emit leftButtonDown(at.x(), at.y(), static_cast<int>(event->modifiers()));
}

void SelectionPanel::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = devicePosition(event, platform::PointerEventKind::Move);
    emit mouseMoved(at.x(), at.y(), static_cast<int>(event->modifiers()));
}

void SelectionPanel::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = devicePosition(event, platform::PointerEventKind::Release);
    if (event->button() == Qt::LeftButton)
        emit leftButtonUp(at.x(), at.y(), static_cast<int>(event->modifiers()));
    else if (event->button() == Qt::RightButton)
        emit rightButtonUp(at.x(), at.y(), static_cast<int>(event->modifiers()));
}

SelectionOverlay::SelectionOverlay(const QRect& screen_rect, QWidget* owner)
    // Not managed by the window manager: no frame, no task-bar entry, above everything, and
    // placed exactly over the screen.
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool |
                         Qt::X11BypassWindowManagerHint),
      screen_rect_(screen_rect),
      panel_(new SelectionPanel(this)) {
    setObjectName(QStringLiteral("SelectionOverlay"));
    // Above every window of ours, modal dialogs included: the newest modal window takes the
    // mouse, and a dialog that was open before is modal again once the overlay has gone.
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    connect(panel_, &SelectionPanel::leftButtonDown, this,
            &SelectionOverlay::OnOverlayLeftButtonDown);
    connect(panel_, &SelectionPanel::mouseMoved, this, &SelectionOverlay::OnOverlayMouseMove);
    connect(panel_, &SelectionPanel::leftButtonUp, this, &SelectionOverlay::OnOverlayLeftButtonUp);
    connect(panel_, &SelectionPanel::rightButtonUp, this,
            &SelectionOverlay::OnOverlayRightButtonUp);
    // From the window's first event on, the press included.
    panel_->followPointerOf(static_cast<platform::WindowHandle>(winId()));
    OnOverlayCreated();
}

void SelectionOverlay::OnOverlayCreated() {
    setGeometry(screen_rect_);
    panel_->setGeometry(0, 0, screen_rect_.width(), screen_rect_.height());
    state_.SelectionDragging = 0;
}

void SelectionOverlay::OnOverlayLeftButtonDown(int x, int y, int) {
    state_.SelectionStartX = x;
    state_.SelectionStartY = y;
    state_.SelectionDragging = 1;
}

void SelectionOverlay::OnOverlayMouseMove(int x, int y, int) {
    // Only the frame moves over the frozen picture; the panel repaints the strips it
    // leaves and enters. Without a held button there is nothing to draw.
    if (state_.SelectionDragging != 1) return;
    state_.SelectionEndX = x;
    state_.SelectionEndY = y;
    panel_->setFrame(frameRect({state_.SelectionStartX, state_.SelectionStartY}, {x, y}));
}

void SelectionOverlay::OnOverlayLeftButtonUp(int x, int y, int) {
    // A release whose press happened elsewhere (the button was down when the overlay
    // appeared) chooses nothing.
    if (state_.SelectionDragging != 1) return;
    state_.SelectionDragging = 0;
    // From here on the start is the top-left and the end the bottom-right corner.
    if (x < state_.SelectionStartX) {
        state_.SelectionEndX = state_.SelectionStartX;
        state_.SelectionStartX = x;
    } else {
        state_.SelectionEndX = x;
    }
    if (y < state_.SelectionStartY) {
        state_.SelectionEndY = state_.SelectionStartY;
        state_.SelectionStartY = y;
    } else {
        state_.SelectionEndY = y;
    }
    const int pen = kFramePen_px;
    emit regionChosen(QRect(state_.SelectionStartX + pen, state_.SelectionStartY + pen,
                            state_.SelectionEndX - state_.SelectionStartX - 2 * pen,
                            state_.SelectionEndY - state_.SelectionStartY - 2 * pen));
}

void SelectionOverlay::OnOverlayRightButtonUp(int, int, int) {
    emit cancelled();
}

void SelectionOverlay::OnOverlayKeyDown(int key) {
    if (key == Qt::Key_Escape) emit cancelled();
}

void SelectionOverlay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // No window manager gives a bypassing window the keyboard: it takes it itself, so that Esc
    // reaches it. The hot keys stay with the root window and keep working.
    activateWindow();
}

void SelectionOverlay::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        OnOverlayKeyDown(event->key());
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace capture
