// The device-pixel positions of the pointer events one window receives, as the window system
// sent them. Qt scales pointer positions to logical pixels; on X11 it rounds them to whole
// logical pixels first, so at a fractional scale (1.5: three device pixels to two logical ones)
// two neighbouring device pixels arrive as the same position. Where the window system's own
// events can be watched, this gives the exact device pixel back.
#pragma once

#include <QPoint>
#include <QPointF>
#include <memory>
#include <optional>

#include "platform/window_handle.h"

namespace platform {

enum class PointerEventKind { Press, Release, Move };

class PointerEvents {
  public:
    virtual ~PointerEvents() = default;
    // The window-relative device position of the window system's event behind the mouse
    // event Qt delivers now, found by its kind and its logical position (ratio: the window's
    // device-pixel ratio); events before it are forgotten. Nullopt when no such event was seen
    // (an event Qt made up itself, or a platform that cannot watch).
    virtual std::optional<QPoint> claim(PointerEventKind kind, QPointF logical, qreal ratio) = 0;
};

// Watches the pointer events of one top-level window; null where the platform cannot.
std::unique_ptr<PointerEvents> watchPointerEvents(WindowHandle window);

}  // namespace platform
