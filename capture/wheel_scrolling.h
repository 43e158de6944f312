// The mouse wheel over a scrolled picture: turning it moves the vertical scroll bar, and with
// Shift held (or on a sideways wheel) the horizontal one, by as many steps per notch as the
// desktop asks of every scrolled view (QApplication::wheelScrollLines).
#pragma once

#include <QObject>
#include <initializer_list>

class QWheelEvent;
class QWidget;

namespace capture {

class ViewScrollBar;

class WheelScrolling : public QObject {
    Q_OBJECT
  public:
    // Watches the wheel over each of areas; owned by the first of them.
    WheelScrolling(ViewScrollBar& horizontal, ViewScrollBar& vertical,
                   std::initializer_list<QWidget*> areas);

    // Moves the bars for one wheel event; true when the event was a turn of the wheel.
    bool scroll(const QWheelEvent& event);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    ViewScrollBar& horizontal_;
    ViewScrollBar& vertical_;
    // Parts of a notch not yet turned into whole pixels (fine-grained wheels and touch pads).
    double pending_h_px_ = 0;
    double pending_v_px_ = 0;
};

// The pixels a bar moves for angle_delta (in eighths of a degree; a notch is 120), with
// lines_per_notch steps of step_px per notch: turning the wheel away from the user (a positive
// delta) moves towards the start.
double wheelPixels(int angle_delta, int lines_per_notch, int step_px);

}  // namespace capture
