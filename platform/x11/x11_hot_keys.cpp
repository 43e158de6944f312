#include "platform/x11/x11_hot_keys.h"

#include <xcb/xcb_keysyms.h>

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>

#include "platform/x11/x11_connection.h"

namespace platform::x11 {

namespace {

constexpr std::uint16_t kLockVariants[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                           XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
constexpr std::uint16_t kIgnoredModifiers = XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2;

xcb_keycode_t keycodeFor(xcb_connection_t* c, std::uint32_t keysym) {
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(c);
    if (!symbols) return 0;
    xcb_keycode_t result = 0;
    if (xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym)) {
        result = codes[0];
        std::free(codes);
    }
    xcb_key_symbols_free(symbols);
    return result;
}

bool grabChecked(xcb_connection_t* c, xcb_window_t root, xcb_keycode_t keycode,
                 std::uint16_t modifiers) {
    const xcb_void_cookie_t cookie = xcb_grab_key_checked(c, 1, root, modifiers, keycode,
                                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    Reply<xcb_generic_error_t> error(xcb_request_check(c, cookie));
    return !error;
}

// The XKB event types (XKBproto.h) that change which key code a key symbol has.
constexpr std::uint8_t kXkbNewKeyboardNotify = 0;
constexpr std::uint8_t kXkbMapNotify = 1;

// The plain grab decides; the lock-key variants are taken where nobody holds them.
bool grabWithLockVariants(xcb_connection_t* c, xcb_window_t root, xcb_keycode_t keycode,
                          std::uint16_t modifiers) {
    if (!grabChecked(c, root, keycode, modifiers)) return false;
    for (std::uint16_t lock : kLockVariants)
        if (lock != 0) grabChecked(c, root, keycode, modifiers | lock);
    return true;
}

void closePopups() {
    // An open sub-menu and the menu it came from are pop-ups of their own: close them all,
    // the innermost first. The bound only guards against a pop-up that refuses to close.
    for (int guard = 0; guard < 16; ++guard) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup) return;
        popup->close();
    }
}

}  // namespace

std::uint32_t keysymForVirtualKey(unsigned vk) {
    if (vk >= 0x70 && vk <= 0x87) return 0xFFBE + (vk - 0x70);  // F1..F24
    if (vk >= 'A' && vk <= 'Z') return 'a' + (vk - 'A');
    if (vk >= '0' && vk <= '9') return vk;
    return 0;
}

std::uint16_t xModifiers(unsigned modifiers) {
    std::uint16_t mask = 0;
    if (modifiers & 1) mask |= XCB_MOD_MASK_1;
    if (modifiers & 2) mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & 4) mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & 8) mask |= XCB_MOD_MASK_4;
    return mask;
}

X11HotKeys::X11HotKeys() {
    grab_again_timer_.setSingleShot(true);
    grab_again_timer_.setInterval(0);
    QObject::connect(&grab_again_timer_, &QTimer::timeout, [this] { grabAgain(); });
    if (auto* app = QCoreApplication::instance()) app->installNativeEventFilter(this);
    // Qt's connection uses XKB, and an XKB client is told of map changes by XKB's own events
    // (the server no longer sends it the core MappingNotify), which come on that connection.
    if (xcb_connection_t* c = connection()) {
        static const char kXkb[] = "XKEYBOARD";
        Reply<xcb_query_extension_reply_t> xkb(
            xcb_query_extension_reply(c, xcb_query_extension(c, sizeof kXkb - 1, kXkb), nullptr));
        if (xkb && xkb->present) xkb_first_event_ = xkb->first_event;
    }
}

X11HotKeys::~X11HotKeys() {
    if (auto* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
    for (const auto& [id, grab] : grabs_)
        if (grab.keycode != 0) ungrab(grab.keycode, grab.modifiers);
    if (auto* c = connection()) xcb_flush(c);
}

int X11HotKeys::registerHotKey(WindowHandle window, unsigned modifiers, unsigned virtual_key) {
    xcb_connection_t* c = connection();
    const xcb_window_t root = rootWindow();
    const std::uint32_t keysym = keysymForVirtualKey(virtual_key);
    if (!c || root == XCB_WINDOW_NONE || keysym == 0) return 0;
    const xcb_keycode_t keycode = keycodeFor(c, keysym);
    if (keycode == 0) return 0;
    const std::uint16_t mask = xModifiers(modifiers);
    for (const auto& [id, grab] : grabs_)
        if (grab.keycode == keycode && grab.modifiers == mask) return 0;  // ours already
    if (!grabWithLockVariants(c, root, keycode, mask)) return 0;
    const int id = next_id_++;
    grabs_[id] = Grab{window, keysym, keycode, mask};
    return id;
}

bool X11HotKeys::isKeyboardMapChange(const xcb_generic_event_t* event) const {
    const std::uint8_t type = event->response_type & 0x7F;
    if (type == XCB_MAPPING_NOTIFY)
        return reinterpret_cast<const xcb_mapping_notify_event_t*>(event)->request ==
               XCB_MAPPING_KEYBOARD;
    // The XKB event's own type is its second byte: 0 a new keyboard, 1 a changed map.
    if (xkb_first_event_ != 0 && type == xkb_first_event_) {
        const std::uint8_t xkb_type = reinterpret_cast<const std::uint8_t*>(event)[1];
        return xkb_type == kXkbNewKeyboardNotify || xkb_type == kXkbMapNotify;
    }
    return false;
}

void X11HotKeys::grabAgain() {
    xcb_connection_t* c = connection();
    const xcb_window_t root = rootWindow();
    if (!c || root == XCB_WINDOW_NONE) return;
    for (auto& [id, grab] : grabs_)
        if (grab.keycode != 0) ungrab(grab.keycode, grab.modifiers);
    for (auto& [id, grab] : grabs_) {
        const xcb_keycode_t keycode = keycodeFor(c, grab.keysym);
        grab.keycode =
            keycode != 0 && grabWithLockVariants(c, root, keycode, grab.modifiers) ? keycode : 0;
    }
    xcb_flush(c);
}

void X11HotKeys::ungrab(xcb_keycode_t keycode, std::uint16_t modifiers) {
    xcb_connection_t* c = connection();
    const xcb_window_t root = rootWindow();
    if (!c || root == XCB_WINDOW_NONE) return;
    for (std::uint16_t lock : kLockVariants) xcb_ungrab_key(c, keycode, root, modifiers | lock);
}

bool X11HotKeys::unregisterHotKey(WindowHandle window, int id) {
    const auto it = grabs_.find(id);
    if (it == grabs_.end() || it->second.window != window) return false;
    if (it->second.keycode != 0) ungrab(it->second.keycode, it->second.modifiers);
    if (auto* c = connection()) xcb_flush(c);
    grabs_.erase(it);
    return true;
}

bool X11HotKeys::routeMessage(WindowHandle window, unsigned message, MessageCallback callback) {
    if (message != kHotKeyMessage) return false;
    route_window_ = window;
    route_ = std::move(callback);
    return true;
}

bool X11HotKeys::nativeEventFilter(const QByteArray& event_type, void* message, qintptr*) {
    if (event_type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if (isKeyboardMapChange(event)) {
        // Qt sees the events too (false), for its own key map.
        if (!grabs_.empty()) grab_again_timer_.start();
        return false;
    }
    if ((event->response_type & 0x7F) != XCB_KEY_PRESS) return false;
    const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
    const std::uint16_t state = press->state & ~kIgnoredModifiers & 0xFF;
    for (const auto& [id, grab] : grabs_) {
        if (grab.keycode == 0 || grab.keycode != press->detail || grab.modifiers != state) continue;
        if (press->event != rootWindow()) {
            // An open menu (or other pop-up) of ours holds the keyboard, so the key comes to
            // it instead of to the grab on the root. The hot key acts as without the menu,
            // which closes first, as it would on a click elsewhere.
            if (!QApplication::activePopupWidget()) continue;  // a plain key press of ours
            closePopups();
        }
        if (route_ && grab.window == route_window_) {
            const std::intptr_t wparam = id;
            route_(grab.window, kHotKeyMessage, &wparam, 0);
        }
        return true;
    }
    return false;
}

}  // namespace platform::x11
