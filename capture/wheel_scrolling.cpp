/*
 * Filters wheel events on the watched areas into scroll-bar moves and swallows them. Each bar
 * keeps its own sub-pixel remainder between events, so small deltas add up instead of being lost.
 */
#include "capture/wheel_scrolling.h"

#include <QApplication>
#include <QWheelEvent>
#include <cmath>

#include "capture/image_view.h"

namespace capture {

namespace {
constexpr double kNotch = 120.0;  // QWheelEvent's angle delta of one notch

// Adds px to pending and moves the bar by its whole part.
void moveBar(ViewScrollBar& bar, double px, double& pending) {
    // With an angle of 60, one line and 1 px steps, each event gives -0.5. The first event only
    // sets pending to -0.5; the second reaches -1, moves the bar one pixel up and leaves 0.
    pending += px;
    const double whole = std::trunc(pending);
    if (whole == 0) return;
    pending -= whole;
    bar.setPosition(bar.position() + static_cast<int>(whole));
}
}  // namespace

double wheelPixels(int angle_delta, int lines_per_notch, int step_px) {
    // An angle of 120 with 3 lines of 20 px gives -60.
    return -angle_delta / kNotch * lines_per_notch * step_px;
}

WheelScrolling::WheelScrolling(ViewScrollBar& horizontal, ViewScrollBar& vertical,
                               std::initializer_list<QWidget*> areas)
    : QObject(*areas.begin()), horizontal_(horizontal), vertical_(vertical) {
    for (QWidget* area : areas) area->installEventFilter(this);
}

bool WheelScrolling::scroll(const QWheelEvent& event) {
    QPoint delta = event.angleDelta();
    if (delta.isNull()) return false;
    // Shift turns an up-and-down wheel sideways, as in every other picture viewer.
    if ((event.modifiers() & Qt::ShiftModifier) && delta.x() == 0) delta = {delta.y(), 0};
    const int lines = QApplication::wheelScrollLines();
    if (delta.x() != 0)
        moveBar(horizontal_, wheelPixels(delta.x(), lines, horizontal_.singleStep()),
                pending_h_px_);
    if (delta.y() != 0)
        moveBar(vertical_, wheelPixels(delta.y(), lines, vertical_.singleStep()), pending_v_px_);
    // The event counts as used even when only the pending remainder changed and no bar moved.
    return true;
}

bool WheelScrolling::eventFilter(QObject* watched, QEvent* event) {
    // Non-wheel and zero-delta events go on to the base filter, which lets them through.
    if (event->type() == QEvent::Wheel && scroll(*static_cast<QWheelEvent*>(event))) return true;
    return QObject::eventFilter(watched, event);
}

}  // namespace capture
