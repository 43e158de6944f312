// The geometry of a region selection: the grey frame the user drags and the area inside it
// that becomes the picture. Pure functions, shared by the overlay and its tests.
#pragma once

#include <QPoint>
#include <QRect>
#include <QRegion>
#include <algorithm>

namespace capture {

inline constexpr int kFramePen_px = 2;

// The rectangle between two drag points: from the smaller to the larger coordinate, the
// larger one not included (a drag from 100 to 204 covers 100..203). Empty when the points
// share a column or a row.
inline QRect frameRect(QPoint a, QPoint b) {
    const int left = std::min(a.x(), b.x()), right = std::max(a.x(), b.x());
    const int top = std::min(a.y(), b.y()), bottom = std::max(a.y(), b.y());
    return QRect(left, top, right - left, bottom - top);
}

// The pixels the frame covers: strips kFramePen_px wide inside the edges of the rectangle.
inline QRegion frameRegion(const QRect& frame) {
    if (frame.isEmpty()) return {};
    const int pen = kFramePen_px;
    QRegion region;
    region += QRect(frame.left(), frame.top(), frame.width(), pen);
    region += QRect(frame.left(), frame.bottom() - pen + 1, frame.width(), pen);
    region += QRect(frame.left(), frame.top(), pen, frame.height());
    region += QRect(frame.right() - pen + 1, frame.top(), pen, frame.height());
    return region.intersected(frame);
}

}  // namespace capture
