/*
 * Records the device-pixel positions of one X window's pointer events as they pass through Qt's
 * native event filter, before Qt scales them. This lets a later Qt event at a logical position be
 * traced back to its exact device position. Core button and motion events, and XInput 2 device
 * events for the watched window, are appended to a bounded queue in SeenPointerEvents. claim
 * searches that queue from the oldest entry for the first event of the same kind whose position
 * rounds to the logical one, then drops it and everything older. The filter never consumes an
 * event, so Qt still handles each one.
 */
#include "platform/x11/x11_pointer_events.h"

#include <QCoreApplication>
#include <cmath>
#include <cstring>

#include "platform/x11/x11_connection.h"

namespace platform::x11 {

namespace {

// Enough for every event between two of Qt's deliveries; older ones are long delivered.
constexpr std::size_t kMaxSeenEvents = 64;

// XInput 2 device events as libxcb hands them over: the wire's first 32 bytes, the full
// sequence number libxcb inserts, then the rest of the wire event. Positions are 16.16 fixed.
struct XiDeviceEvent {
    std::uint8_t response_type;
    std::uint8_t extension;
    std::uint16_t sequence;
    std::uint32_t length;
    std::uint16_t event_type;
    std::uint16_t device_id;
    std::uint32_t time;
    std::uint32_t detail;
    std::uint32_t root;
    std::uint32_t event;
    std::uint32_t child;
    std::uint32_t full_sequence;
    std::int32_t root_x;
    std::int32_t root_y;
    std::int32_t event_x;
    std::int32_t event_y;
};
constexpr std::uint16_t kXiButtonPress = 4;
constexpr std::uint16_t kXiButtonRelease = 5;
constexpr std::uint16_t kXiMotion = 6;

// floor rounds toward negative infinity, so a position just left of the window, -0.5 (fixed
// -32768), gives -1 rather than 0, and 98304 (1.5) gives 1.
int fixedToInt(std::int32_t fixed_16_16) {
    return static_cast<int>(std::floor(fixed_16_16 / 65536.0));
}

// XInput 2 events arrive as generic events tagged with this major opcode; the query is one round
// trip, made once at construction, and -1 disables the XInput branch.
int xinputOpcode(xcb_connection_t* c) {
    static constexpr char kName[] = "XInputExtension";
    Reply<xcb_query_extension_reply_t> reply(
        xcb_query_extension_reply(c, xcb_query_extension(c, sizeof kName - 1, kName), nullptr));
    return reply && reply->present ? reply->major_opcode : -1;
}

// Whether Qt, which rounds device / ratio to a whole logical pixel, would give this device
// coordinate the logical one.
bool roundsTo(int device, double logical, qreal ratio) {
    // Example at ratio 1.5: device 301 gives 200.67, which matches logical 201 (off by 0.33) but
    // not logical 200 (off by 0.67); the small epsilon keeps an exact half from failing through
    // floating error.
    return std::abs(device / ratio - logical) <= 0.5 + 1e-6;
}

}  // namespace

void SeenPointerEvents::add(const SeenPointerEvent& event) {
    // Dropping the oldest at 64 keeps the queue bounded even when nothing ever claims.
    if (seen_.size() == kMaxSeenEvents) seen_.pop_front();
    seen_.push_back(event);
}

std::optional<QPoint> SeenPointerEvents::claim(PointerEventKind kind, QPointF logical,
                                               qreal ratio) {
    // Scanning from the front finds the oldest matching event first.
    for (auto it = seen_.begin(); it != seen_.end(); ++it) {
        if (it->kind != kind || !roundsTo(it->device_position.x(), logical.x(), ratio) ||
            !roundsTo(it->device_position.y(), logical.y(), ratio))
            continue;
        const QPoint found = it->device_position;
        // Qt delivers in the order the server sent: what came before has been delivered.
        seen_.erase(seen_.begin(), it + 1);
        return found;
    }
    return std::nullopt;
}

X11PointerEvents::X11PointerEvents(xcb_connection_t* connection, xcb_window_t window)
    : window_(window), xinput_opcode_(xinputOpcode(connection)) {
    // The filter sees every native event of the process, so the window check in nativeEventFilter
    // is what limits it to one window.
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11PointerEvents::~X11PointerEvents() {
    // The application may already be gone at destruction, and then there is nothing to remove
    // from.
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

std::optional<QPoint> X11PointerEvents::claim(PointerEventKind kind, QPointF logical, qreal ratio) {
    return seen_.claim(kind, logical, ratio);
}

bool X11PointerEvents::nativeEventFilter(const QByteArray& event_type, void* message, qintptr*) {
    // Events of other native platforms pass through untouched.
    if (event_type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The high bit marks events delivered by SendEvent; masking it treats those like any other.
    const std::uint8_t type = event->response_type & 0x7f;
    if (type == XCB_BUTTON_PRESS || type == XCB_BUTTON_RELEASE || type == XCB_MOTION_NOTIFY) {
        // Button and motion events share their layout.
        const auto* e = reinterpret_cast<const xcb_button_press_event_t*>(event);
        // event_x and event_y are relative to the event window, so events reported for other
        // windows are skipped.
        if (e->event != window_) return false;
        const PointerEventKind kind = type == XCB_BUTTON_PRESS     ? PointerEventKind::Press
                                      : type == XCB_BUTTON_RELEASE ? PointerEventKind::Release
                                                                   : PointerEventKind::Move;
        seen_.add({kind, QPoint(e->event_x, e->event_y)});
    } else if (type == XCB_GE_GENERIC && xinput_opcode_ >= 0) {
        // Copying into a local struct reads the fields without aliasing or aligning the event
        // buffer.
        XiDeviceEvent e;
        std::memcpy(&e, event, sizeof e);
        // Generic events of other extensions, or for other windows, are not recorded.
        if (e.extension != xinput_opcode_ || e.event != window_) return false;
        PointerEventKind kind;
        if (e.event_type == kXiButtonPress)
            kind = PointerEventKind::Press;
        else if (e.event_type == kXiButtonRelease)
            kind = PointerEventKind::Release;
        else if (e.event_type == kXiMotion)
            kind = PointerEventKind::Move;
        else
            return false;
        // Positions are 16.16 fixed point, floored to whole device pixels.
        seen_.add({kind, QPoint(fixedToInt(e.event_x), fixedToInt(e.event_y))});
    }
    // Always false, so Qt goes on to deliver the event itself.
    return false;
}

}  // namespace platform::x11

namespace platform {

std::unique_ptr<PointerEvents> watchPointerEvents(WindowHandle window) {
    // Without an application no native filter can be installed, so there is nothing to watch.
    if (!x11::available() || window == 0 || !QCoreApplication::instance()) return nullptr;
    return std::make_unique<x11::X11PointerEvents>(x11::connection(),
                                                   static_cast<xcb_window_t>(window));
}

}  // namespace platform
