// Qt places windows and reports the pointer in logical pixels; the screen's pictures count
// device pixels. On a scaled screen (Xft.dpi 192, QT_SCALE_FACTOR=1.5, a desktop's 125 %) a
// logical pixel covers more than one device pixel, so everything that meets a picture of the
// screen goes through these conversions. ratio is the window's device-pixel ratio.
#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <cmath>

namespace capture {

// The device pixel at a logical position. Qt hands on the device position divided by the
// ratio; multiplying back and rounding undoes that exactly, fractional ratios included.
inline QPoint toDevicePixels(QPointF logical, qreal ratio) {
    return QPoint(qRound(logical.x() * ratio), qRound(logical.y() * ratio));
}

// The device pixels a logical rectangle touches, rounded outward.
inline QRect toDevicePixels(const QRect& logical, qreal ratio) {
    if (logical.isEmpty()) return {};
    const int left = static_cast<int>(std::floor(logical.left() * ratio));
    const int top = static_cast<int>(std::floor(logical.top() * ratio));
    const int right = static_cast<int>(std::ceil((logical.left() + logical.width()) * ratio));
    const int bottom = static_cast<int>(std::ceil((logical.top() + logical.height()) * ratio));
    return QRect(left, top, right - left, bottom - top);
}

// The logical rectangle that covers a rectangle of device pixels, rounded outward.
inline QRect toLogicalPixels(const QRect& device, qreal ratio) {
    if (device.isEmpty()) return {};
    const int left = static_cast<int>(std::floor(device.left() / ratio));
    const int top = static_cast<int>(std::floor(device.top() / ratio));
    const int right = static_cast<int>(std::ceil((device.left() + device.width()) / ratio));
    const int bottom = static_cast<int>(std::ceil((device.top() + device.height()) / ratio));
    return QRect(left, top, right - left, bottom - top);
}

// The logical size of a window that covers device_size pixels (a fractional ratio rounds up:
// the window may reach one device pixel past the screen, never stop short of its edge).
inline QSize logicalSizeCovering(QSize device_size, qreal ratio) {
    return QSize(static_cast<int>(std::ceil(device_size.width() / ratio - 1e-9)),
                 static_cast<int>(std::ceil(device_size.height() / ratio - 1e-9)));
}

}  // namespace capture
