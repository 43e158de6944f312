/*
 * Draws the player's pictures in code rather than loading image files. The pointer is painted
 * pixel by pixel from a character grid. Buttons are pale shapes on a transparent square, sized as
 * fractions of the side. The panel and the title strip are vertical gradients. Each call draws a
 * new picture at the size the caller gives.
 */
#include "player/player_artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace player {

QImage cursorPicture() {
    // 'X' outline (black), 'o' fill (white), anything else transparent.
    static const char* const kArrow[] = {
        "X          ", "XX         ", "XoX        ", "XooX       ", "XoooX      ",
        "XooooX     ", "XoooooX    ", "XooooooX   ", "XoooooooX  ", "XooooooooX ",
        "XoooooXXXXX", "XooXooX    ", "XoX XooX   ", "XX  XooX   ", "X    XooX  ",
        "     XooX  ", "      XooX ", "      XooX ", "       XX  ",
    };
    QImage image(32, 32, QImage::Format_ARGB32);
    // Everything outside the 11 x 19 arrow, including its spaces, stays transparent because of
    // this fill.
    image.fill(Qt::transparent);
    for (int y = 0; y < 19; ++y) {
        for (int x = 0; x < 11; ++x) {
            if (kArrow[y][x] == 'X') image.setPixel(x, y, qRgb(0, 0, 0));
            if (kArrow[y][x] == 'o') image.setPixel(x, y, qRgb(255, 255, 255));
        }
    }
    return image;
}

QPixmap buttonPicture(ButtonPicture which, int size_px) {
    QPixmap pixmap(size_px, size_px);
    // Filling first keeps the corners around each shape see-through.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Shapes are filled with no outline; only kClose sets a pen, for its lines.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xE8, 0xF1, 0xE4));
    const double s = size_px;
    // The apex sits at the vertical middle on the pointing side. Example: for kPlay at size 40,
    // the corners are (12, 8) and (12, 32) and the apex is (31.2, 20).
    auto triangle = [&](double left, double right, double top, double bottom, bool pointing_right) {
        QPainterPath path;
        const double mid = (top + bottom) / 2;
        if (pointing_right) {
            path.moveTo(left, top);
            path.lineTo(right, mid);
            path.lineTo(left, bottom);
        } else {
            path.moveTo(right, top);
            path.lineTo(left, mid);
            path.lineTo(right, bottom);
        }
        path.closeSubpath();
        painter.drawPath(path);
    };
    switch (which) {
        case ButtonPicture::kPause:
            painter.drawRect(QRectF(s * 0.28, s * 0.22, s * 0.15, s * 0.56));
            painter.drawRect(QRectF(s * 0.57, s * 0.22, s * 0.15, s * 0.56));
            break;
        case ButtonPicture::kPlay:
            triangle(s * 0.3, s * 0.78, s * 0.2, s * 0.8, true);
            break;
        case ButtonPicture::kFast:
            triangle(s * 0.15, s * 0.5, s * 0.25, s * 0.75, true);
            triangle(s * 0.5, s * 0.85, s * 0.25, s * 0.75, true);
            break;
        // The bar ends at 0.32, exactly where the left-pointing triangle begins; kNext mirrors
        // this, with its triangle ending at 0.68, where the bar starts.
        case ButtonPicture::kPrevious:
            painter.drawRect(QRectF(s * 0.22, s * 0.25, s * 0.1, s * 0.5));
            triangle(s * 0.32, s * 0.78, s * 0.25, s * 0.75, false);
            break;
        case ButtonPicture::kNext:
            triangle(s * 0.22, s * 0.68, s * 0.25, s * 0.75, true);
            painter.drawRect(QRectF(s * 0.68, s * 0.25, s * 0.1, s * 0.5));
            break;
        case ButtonPicture::kClose:
            // The cross is drawn with a round-capped pen 14% of the size wide. The brush plays no
            // part in drawing lines.
            painter.setPen(QPen(QColor(0xE8, 0xF1, 0xE4), s * 0.14, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(s * 0.28, s * 0.28), QPointF(s * 0.72, s * 0.72));
            painter.drawLine(QPointF(s * 0.72, s * 0.28), QPointF(s * 0.28, s * 0.72));
            break;
    }
    return pixmap;
}

QPixmap panelBackground(int width_px, int height_px) {
    QPixmap pixmap(width_px, height_px);
    QPainter painter(&pixmap);
    QLinearGradient gradient(0, 0, 0, height_px);
    gradient.setColorAt(0, QColor(0x3B, 0x5B, 0x45));
    gradient.setColorAt(1, QColor(0x1E, 0x30, 0x24));
    painter.fillRect(pixmap.rect(), gradient);
    painter.setPen(QColor(0x7F, 0xA8, 0x86));
    // Shrinking by one pixel keeps the right and bottom edges of the one-pixel outline inside the
    // pixmap.
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return pixmap;
}

QPixmap titleStrip(int width_px, int height_px, bool with_title) {
    QPixmap pixmap(width_px, height_px);
    QPainter painter(&pixmap);
    QLinearGradient gradient(0, 0, 0, height_px);
    gradient.setColorAt(0, QColor(0x5C, 0x8A, 0x64));
    gradient.setColorAt(1, QColor(0x2F, 0x4F, 0x37));
    painter.fillRect(pixmap.rect(), gradient);
    if (with_title) {
        painter.setPen(QColor(0xF2, 0xF7, 0xEF));
        // The title is indented 8 px from the left and centred vertically in the strip.
        painter.drawText(pixmap.rect().adjusted(8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         QStringLiteral("青禾影匠 录象播放"));
    }
    return pixmap;
}

}  // namespace player
