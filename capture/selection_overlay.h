// SelectionOverlay: a borderless, topmost window over the whole primary screen that shows a
// frozen picture of the screen in its panel 画板1, on which the user drags a grey frame
// (left button) or cancels (right button, or Esc as in every other capture tool). What becomes of the choice is the captures' work:
// the overlay reports it with regionChosen or cancelled.
#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>
#include <memory>

#include "platform/pointer_events.h"

namespace capture {

// Lives as long as the overlay; only the overlay's handlers change it.
struct SelectionState {
    int SelectionDragging = 0;  // 1 while the left button is held on the overlay
    int SelectionStartX = 0;
    int SelectionStartY = 0;
    int SelectionEndX = 0;
    int SelectionEndY = 0;
};

inline const QColor kFrameColor{128, 128, 128};

// 画板1: shows its background picture and the frame. It keeps no picture of its own beyond
// the background: the frame is painted over it on demand, so moving the frame repaints only
// the strips it leaves and the strips it enters. The panel's pixels are the screen's device
// pixels: the picture, the frame and the positions its mouse signals carry, at any scale.
class SelectionPanel : public QWidget {
    Q_OBJECT
  public:
    explicit SelectionPanel(QWidget* parent);

    void setBackgroundPicture(const QImage& picture);
    const QImage& backgroundPicture() const { return picture_; }
    // The frame's rectangle (see frameRect); empty: no frame.
    void setFrame(const QRect& frame);
    QRect frame() const { return frame_; }
    // What the panel shows: the background picture with the frame on it.
    QImage shownPicture() const;
    // The panel's size in device pixels.
    QSize deviceSize() const;
    // Takes the device positions of pointer events from the window system where it can.
    void followPointerOf(platform::WindowHandle window);

  signals:
    void leftButtonDown(int x, int y, int keys);
    void mouseMoved(int x, int y, int keys);
    void leftButtonUp(int x, int y, int keys);
    void rightButtonUp(int x, int y, int keys);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QPoint devicePosition(const QMouseEvent* event, platform::PointerEventKind kind) const;

    QImage picture_;
    QRect frame_;
    std::unique_ptr<platform::PointerEvents> pointer_events_;
};

class SelectionOverlay : public QWidget {
    Q_OBJECT
  public:
    // Created hidden over the screen rectangle (in Qt's logical coordinates); OnOverlayCreated
    // runs.
    SelectionOverlay(const QRect& screen_rect, QWidget* owner = nullptr);

    SelectionPanel* panel() const { return panel_; }  // 画板1
    const SelectionState& state() const { return state_; }

    void OnOverlayCreated();
    void OnOverlayLeftButtonDown(int x, int y, int keys);
    void OnOverlayMouseMove(int x, int y, int keys);
    void OnOverlayLeftButtonUp(int x, int y, int keys);
    void OnOverlayRightButtonUp(int x, int y, int keys);
    // Esc cancels as the right button does; other keys are left to the hot keys.
    void OnOverlayKeyDown(int key);

  signals:
    // The area inside the frame, in the panel's pixels; its width or height is 0 or less
    // for a selection under 5 pixels.
    void regionChosen(const QRect& area);
    void cancelled();

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QRect screen_rect_;
    SelectionPanel* panel_;
    SelectionState state_;
};

}  // namespace capture
