// The image view of the main window: the viewport 图片框1 with its built-in animated picture,
// the picture store 画板1 (MainCanvas) inside it, and the two scroll bars that move it.
#pragma once

#include <QLabel>
#include <QObject>
#include <QScrollBar>

#include "platform/canvas.h"

class QMovie;

namespace capture {

// One click on a scroll bar's arrow moves the picture by this much.
inline constexpr int kScrollStep_px = 20;

// A scroll bar whose maximum may be below 0, as the view computes it (canvas - view + 3).
// Qt cannot hold such a range, so the bar shows an empty range and keeps the value here.
// A step is kScrollStep_px; a page is the visible size, which also makes the handle's share
// of the groove the visible share of the picture.
class ViewScrollBar : public QScrollBar {
    Q_OBJECT
  public:
    ViewScrollBar(Qt::Orientation orientation, QWidget* parent);
    void setMaximumPosition(int maximum);
    void setVisibleSize(int visible_px);
    int maximumPosition() const { return maximum_position_; }
    void setPosition(int position) { setValue(position); }
    int position() const { return value(); }

  private:
    int maximum_position_ = 0;
};

class ImageView : public QObject {
    Q_OBJECT
  public:
    // Creates the view's controls as children of the main window's client area.
    explicit ImageView(QWidget* client);

    QLabel* pictureBox() const { return picture_box_; }       // 图片框1
    platform::Canvas* mainCanvas() const { return canvas_; }  // 画板1
    ViewScrollBar* horizontalBar() const { return h_bar_; }   // 横向滚动条1
    ViewScrollBar* verticalBar() const { return v_bar_; }     // 纵向滚动条1

    void OnCanvasVScroll();
    void OnCanvasHScroll();
    // Scroll maxima from the sizes of the canvas and the viewport; positions untouched.
    void UpdateScrollRanges();
    // Both scroll positions to 0, horizontal first.
    void resetScrollPositions();
    // No picture: width <= 2 and height <= 2.
    bool IsCanvasEmpty() const;
    // Asks, then clears the picture (only a picture wider and higher than 2 pixels).
    void OnMenuClearPicture();

    // The selection overlay lies over the whole screen (and so over the view).
    void setCoveredByOverlay(bool covered);
    // Whether any of the built-in animated picture can be seen: the main window is shown and
    // not minimised, no overlay lies over it, and the canvas does not cover it. The animation
    // runs only then.
    bool builtInPictureCanBeSeen() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void updateAnimation();

    QLabel* picture_box_;
    platform::Canvas* canvas_;
    ViewScrollBar* h_bar_;
    ViewScrollBar* v_bar_;
    QMovie* movie_ = nullptr;
    QWidget* window_ = nullptr;  // the main window, whose state decides whether the view is seen
    bool covered_by_overlay_ = false;
};

// The rule on a picture's size that clearing and the editor use (both sides above 2).
inline bool holdsPictureToActOn(const QSize& size) {
    return size.width() > 2 && size.height() > 2;
}
inline bool isCanvasEmpty(const QSize& size) {
    return size.width() <= 2 && size.height() <= 2;
}

// trunc(canvas - view + 3.0): the maximum scroll position, which may be below 0.
inline int scrollMaximum(int canvas_px, int view_px) {
    return canvas_px - view_px + 3;
}

}  // namespace capture
