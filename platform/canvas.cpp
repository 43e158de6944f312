/*
 * A widget that keeps its picture in an off-screen RGB32 QImage, image_, draws into it with
 * QPainter, and paints itself by copying the exposed part of image_. Every size change, whether
 * through place, setPanelSize, resizeEvent or setImage, goes through fitImageTo. fitImageTo builds
 * a new image from the background color and the stretched background picture, then copies the old
 * picture in at the top-left. Snapshots convert image_ to the 24-bit layout of platform::bmp.
 * imageFromBmp turns BMP bytes back into an RGB32 image, refusing files that lack pixel data or
 * exceed the widget size limit.
 */
#include "platform/canvas.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <limits>

#include "platform/bmp.h"

namespace platform {

Canvas::Canvas(QWidget* parent) : QWidget(parent) {
    // paintEvent covers every exposed pixel from image_, so Qt need not clear the widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    image_ = QImage(std::max(width(), 0), std::max(height(), 0), QImage::Format_RGB32);
    image_.fill(background_color_);
}

void Canvas::place(int left, int top, int width_px, int height_px) {
    const QSize size(std::max(width_px, 0), std::max(height_px, 0));
    fitImageTo(size);  // at once: a hidden widget gets its resize event only when shown
    setGeometry(QRect(QPoint(left, top), size));
}

void Canvas::setPanelSize(int width_px, int height_px) {
    const QSize size(std::max(width_px, 0), std::max(height_px, 0));
    // The image is fitted before resize, as in place, so the canvas holds the new size even while
    // hidden.
    fitImageTo(size);
    resize(size);
}

void Canvas::resizeEvent(QResizeEvent* event) {
    fitImageTo(event->size());
}

void Canvas::fitImageTo(const QSize& size) {
    // An unchanged size returns early, which is what lets setImage's later resize keep the picture
    // it set.
    if (size == image_.size()) return;
    QImage resized(size, QImage::Format_RGB32);
    resized.fill(background_color_);
    // The background picture is stretched over the whole new size, not only over the uncovered
    // strips.
    if (!background_picture_.isNull() && !size.isEmpty()) {
        QPainter p(&resized);
        p.drawImage(QRect(QPoint(0, 0), size), background_picture_);
    }
    if (!image_.isNull() && !resized.isNull()) {
        QPainter p(&resized);
        // Source mode copies the old pixels exactly. A larger canvas keeps the old picture at the
        // top-left with background around it, and a smaller one crops the right and bottom.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(0, 0), image_);
    }
    image_ = std::move(resized);
}

void Canvas::setBackgroundColor(const QColor& color) {
    background_color_ = color;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
}

void Canvas::setBackgroundPicture(const QImage& picture) {
    // The picture is converted once here, so repaints need no conversion; the canvas is then
    // cleared to it.
    background_picture_ = picture.convertToFormat(QImage::Format_RGB32);
    clear();
}

void Canvas::setBackgroundPictureBmp(ByteView bmp_bytes) {
    setBackgroundPicture(imageFromBmp(bmp_bytes));
}

void Canvas::paintBackground(const QRect& area) {
    if (image_.isNull()) return;
    QPainter p(&image_);
    p.fillRect(area, background_color_);
    if (background_picture_.isNull()) return;
    // At the same size, only area is copied pixel for pixel. Otherwise the picture is stretched
    // over the whole canvas and clipped to area, so a partial repaint matches a full clear.
    if (background_picture_.size() == image_.size()) {
        p.drawImage(area.topLeft(), background_picture_, area);
    } else {
        p.setClipRect(area);
        p.drawImage(image_.rect(), background_picture_);
    }
}

void Canvas::clear() {
    paintBackground(image_.rect());
    update();
}

void Canvas::copyFromImage(const QImage& source, const QRect& src, int dest_left, int dest_top) {
    if (image_.isNull() || src.isEmpty()) return;
    const QRect inside = src.intersected(source.rect());
    if (inside.isEmpty()) return;
    QPainter p(&image_);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // The destination moves by as much as src was cut. For example, src starting at (-5, 0) with
    // destination (10, 10) draws the visible part at (15, 10).
    p.drawImage(QPoint(dest_left + inside.left() - src.left(), dest_top + inside.top() - src.top()),
                source, inside);
    update();
}

void Canvas::copyFrom(const Canvas& source, const QRect& src, int dest_left, int dest_top) {
    copyFromImage(source.image_, src, dest_left, dest_top);
}

void Canvas::drawPicture(const QImage& picture, int x, int y, int width_px, int height_px,
                         int mode) {
    if (image_.isNull() || picture.isNull()) return;
    // A width or height of 0 means the picture's own size. A negative one mirrors the picture
    // along that axis and draws it at the absolute size.
    const int w = width_px == 0 ? picture.width() : width_px;
    const int h = height_px == 0 ? picture.height() : height_px;
    QImage drawn = picture.convertToFormat(QImage::Format_RGB32);
    if (w < 0 || h < 0) drawn = drawn.mirrored(w < 0, h < 0);
    if (mode == kDrawNegative) drawn.invertPixels();
    const QRect target(x, y, std::abs(w), std::abs(h));
    QPainter p(&image_);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // At its own size the picture is drawn as it is; otherwise it is scaled smoothly to the
    // target, ignoring its aspect ratio.
    if (target.size() == drawn.size()) {
        p.drawImage(target.topLeft(), drawn);
    } else {
        p.drawImage(target,
                    drawn.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    update();
}

QRect Canvas::drawRectangle(int x1, int y1, int x2, int y2) {
    // normalized makes the order of the two corners irrelevant.
    const QRect rect = QRect(QPoint(x1, y1), QPoint(x2, y2)).normalized();
    if (image_.isNull()) return {};
    QPainter p(&image_);
    p.setPen(pen_);
    p.setBrush(brush_);
    p.drawRect(rect);
    // The repainted and returned area grows by the pen width plus 1 on each side, so a wide
    // outline's outer edge is covered.
    const int grow = pen_.width() + 1;
    const QRect touched = rect.adjusted(-grow, -grow, grow, grow);
    update(touched);
    return touched;
}

void Canvas::setImage(const QImage& picture) {
    QImage converted = picture.convertToFormat(QImage::Format_RGB32);
    image_ = converted;  // set first so the resize keeps it as it is
    resize(converted.size());
    update();
}

Bytes Canvas::bmpSnapshot() const {
    return snapshotFromImage(image_);
}

void Canvas::bmpSnapshotInto(Bytes& out) const {
    const QImage rgb32 = image_.format() == QImage::Format_RGB32
                             ? image_
                             : image_.convertToFormat(QImage::Format_RGB32);
    // A failed conversion gives a zero-filled snapshot of image_'s size rather than an empty
    // buffer.
    if (rgb32.isNull()) {
        out = bmp::blankSnapshot(image_.width(), image_.height());
        return;
    }
    // out is sized to the whole file, and fillFromBgrx then writes every byte of it.
    out.resize(bmp::fileSize(rgb32.width(), rgb32.height()));
    bmp::fillFromBgrx(out.data(), rgb32.constBits(), rgb32.width(), rgb32.height(),
                      static_cast<std::size_t>(rgb32.bytesPerLine()));
}

void Canvas::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    // Only the exposed rectangle of image_ is copied to the screen.
    p.drawImage(event->rect().topLeft(), image_, event->rect());
}

Bytes snapshotFromImage(const QImage& image) {
    const QImage rgb32 = image.format() == QImage::Format_RGB32
                             ? image
                             : image.convertToFormat(QImage::Format_RGB32);
    if (rgb32.isNull()) return bmp::blankSnapshot(image.width(), image.height());
    return bmp::fromBgrx(rgb32.constBits(), rgb32.width(), rgb32.height(),
                         static_cast<std::size_t>(rgb32.bytesPerLine()));
}

bool canHoldPicture(const QSize& size) {
    return size.width() > 0 && size.height() > 0 && size.width() <= QWIDGETSIZE_MAX &&
           size.height() <= QWIDGETSIZE_MAX;
}

QImage imageFromBmp(ByteView bytes) {
    // Qt's decoder leaves the rows a short file lacks as the memory happened to be.
    if (!bmp::holdsAllPixelData(bytes)) return {};
    // Refused before anything is allocated for it.
    const auto declared = bmp::declaredPicture(bytes);
    if (!declared || declared->width_px > QWIDGETSIZE_MAX ||
        std::abs(declared->height_px) > QWIDGETSIZE_MAX)
        return {};
    const auto header = bmp::readHeader(bytes);
    // This path reads bottom-up 24-bit files whose whole pixel array fits in the bytes; it reads
    // the rows directly and turns them top-down.
    if (header && header->bits_per_pixel == 24 && header->width_px > 0 && header->height_px > 0 &&
        header->pixel_offset >= bmp::kHeaderSize &&
        bytes.size() >= header->pixel_offset + bmp::rowStride(header->width_px) *
                                                   static_cast<std::size_t>(header->height_px)) {
        const int w = header->width_px;
        const int h = header->height_px;
        const std::size_t stride = bmp::rowStride(w);
        QImage out(w, h, QImage::Format_RGB32);
        if (out.isNull()) return out;  // beyond what Qt can allocate (e.g. wider than 2^26)
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* src =
                bytes.data() + header->pixel_offset + stride * static_cast<std::size_t>(h - 1 - y);
            auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < w; ++x, src += 3) dst[x] = qRgb(src[2], src[1], src[0]);
        }
        return out;
    }
    // loadFromData takes an int length, so larger buffers are refused.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return {};
    QImage decoded;
    decoded.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "BMP");
    // Every path returns either an RGB32 image or a null one.
    return decoded.isNull() ? decoded : decoded.convertToFormat(QImage::Format_RGB32);
}

}  // namespace platform
