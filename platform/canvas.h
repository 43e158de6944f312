// The drawing panel: a widget that holds one picture at its natural size and keeps what is
// drawn or copied into it. Its width and height are the picture's; its snapshot is a complete
// 24-bit BMP file of exactly what it shows.
#pragma once

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPen>
#include <QWidget>

#include "platform/bytes.h"

namespace platform {

// Modes of drawPicture.
inline constexpr int kDrawCopy = 0;
inline constexpr int kDrawNegative = 2;  // 255 - v per channel

class Canvas : public QWidget {
    Q_OBJECT
  public:
    explicit Canvas(QWidget* parent = nullptr);

    // Moves and sizes the panel; negative sizes are taken as 0. Pixels inside the old and
    // new size are kept; new area shows the background.
    void place(int left, int top, int width_px, int height_px);
    void setPanelSize(int width_px, int height_px);

    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return background_color_; }

    // The background picture is shown scaled to the panel; setting it wipes what was drawn.
    void setBackgroundPicture(const QImage& picture);
    void setBackgroundPictureBmp(ByteView bmp_bytes);
    bool hasBackgroundPicture() const { return !background_picture_.isNull(); }

    // Repaints the background (colour, then the background picture scaled to the panel).
    void clear();

    // Copies the rectangle src of another panel to dest_left/dest_top of this one. Parts of
    // the rectangle outside the source leave this panel's pixels as they are.
    void copyFrom(const Canvas& source, const QRect& src, int dest_left, int dest_top);
    void copyFromImage(const QImage& source, const QRect& src, int dest_left, int dest_top);

    // Draws a picture at (x, y); a width or height of 0 keeps the picture's own, a negative
    // one mirrors along that axis. Mode kDrawNegative draws 255 - v per channel.
    void drawPicture(const QImage& picture, int x, int y, int width_px = 0, int height_px = 0,
                     int mode = kDrawCopy);

    void setPen(const QPen& pen) { pen_ = pen; }
    void setBrush(const QBrush& brush) { brush_ = brush; }
    // Rectangle with the panel's pen and brush between two corners (inclusive of both).
    // Returns the area it touched, so callers can repaint just that.
    QRect drawRectangle(int x1, int y1, int x2, int y2);

    const QImage& image() const { return image_; }
    void setImage(const QImage& picture);  // takes the picture's size as the panel's
    Bytes bmpSnapshot() const;
    // The same into out, reusing its memory when it already has the size.
    void bmpSnapshotInto(Bytes& out) const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void paintBackground(const QRect& area);
    void fitImageTo(const QSize& size);

    QImage image_;
    QColor background_color_{Qt::black};
    QImage background_picture_;
    QPen pen_{Qt::black};
    QBrush brush_{Qt::NoBrush};
};

// Whether a panel can hold a picture of this size at its natural size: a widget is at most
// QWIDGETSIZE_MAX (16,777,215) pixels wide and high, so a larger picture would be cut.
bool canHoldPicture(const QSize& size);

// Conversions between pictures and BMP snapshots.
Bytes snapshotFromImage(const QImage& image);
// Any BMP Qt reads; 24-bit bottom-up fast path. A null image for a file that does not hold
// every pixel its header promises, and for a picture too large to allocate.
QImage imageFromBmp(ByteView bmp_bytes);

}  // namespace platform
