// Hot keys grabbed on the X root window. Each key is grabbed with checked requests, also
// with NumLock and CapsLock held, so that a key another client holds is refused (id 0).
#pragma once

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <map>
#include <vector>

#include "platform/hot_keys.h"

namespace platform::x11 {

class X11HotKeys final : public HotKeys, private QAbstractNativeEventFilter {
  public:
    X11HotKeys();
    ~X11HotKeys() override;

    int registerHotKey(WindowHandle window, unsigned modifiers, unsigned virtual_key) override;
    bool unregisterHotKey(WindowHandle window, int id) override;
    bool routeMessage(WindowHandle window, unsigned message, MessageCallback callback) override;

  private:
    bool nativeEventFilter(const QByteArray& event_type, void* message, qintptr* result) override;
    void ungrab(xcb_keycode_t keycode, std::uint16_t modifiers);

    struct Grab {
        WindowHandle window;
        xcb_keycode_t keycode;
        std::uint16_t modifiers;  // X modifier mask without the lock keys
    };
    std::map<int, Grab> grabs_;
    int next_id_ = 1;
    MessageCallback route_;
    WindowHandle route_window_ = 0;
};

// X keysym of a virtual-key code (function keys, letters, digits); 0 when unknown.
std::uint32_t keysymForVirtualKey(unsigned virtual_key);
// X modifier mask for hot-key modifier flags (1 Alt, 2 Control, 4 Shift, 8 Super).
std::uint16_t xModifiers(unsigned modifiers);

}  // namespace platform::x11
