// The pointer events of one X window, read from Qt's own event stream before Qt scales them:
// core events, and XInput 2 events, which Qt asks for where the server offers them.
#pragma once

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <deque>

#include "platform/pointer_events.h"

namespace platform::x11 {

struct SeenPointerEvent {
    PointerEventKind kind;
    QPoint device_position;  // relative to the window
};

// The matching by itself, apart from X: the oldest seen event of the kind whose position Qt
// would round to the logical one. Pure, so tests can give it any sequence.
class SeenPointerEvents {
  public:
    void add(const SeenPointerEvent& event);
    std::optional<QPoint> claim(PointerEventKind kind, QPointF logical, qreal ratio);
    std::size_t size() const { return seen_.size(); }

  private:
    std::deque<SeenPointerEvent> seen_;
};

class X11PointerEvents final : public PointerEvents, public QAbstractNativeEventFilter {
  public:
    X11PointerEvents(xcb_connection_t* connection, xcb_window_t window);
    ~X11PointerEvents() override;

    std::optional<QPoint> claim(PointerEventKind kind, QPointF logical, qreal ratio) override;
    bool nativeEventFilter(const QByteArray& event_type, void* message, qintptr* result) override;

  private:
    xcb_window_t window_;
    int xinput_opcode_ = -1;  // the XInput extension's major opcode, or -1
    SeenPointerEvents seen_;
};

}  // namespace platform::x11
