/*
 * Keeps the last image and pointer position handed to showFrame and paints them when Qt asks.
 * showFrame only stores them and schedules a repaint.
 */
#include "player/frame_view.h"

#include <QPaintEvent>
#include <QPainter>

#include "player/player_artwork.h"

namespace player {

FrameView::FrameView(QWidget* parent) : QWidget(parent), cursor_picture_(cursorPicture()) {
    setObjectName(QStringLiteral("画板1"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void FrameView::showFrame(const QImage& frame, int cursor_x, int cursor_y) {
    frame_ = frame;
    cursor_ = QPoint(cursor_x, cursor_y);
    update();
}

void FrameView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect area = event->rect();
    // With WA_OpaquePaintEvent Qt does not clear the area first, so any part outside the frame is
    // filled black here.
    if (!frame_.rect().contains(area)) painter.fillRect(area, Qt::black);
    if (frame_.isNull()) return;
    painter.drawImage(area.topLeft(), frame_, area);
    // The pointer is drawn after the frame so it lies on top, with its top-left corner at the
    // recorded position.
    painter.drawImage(cursor_, cursor_picture_);
}

}  // namespace player
