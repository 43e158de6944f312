// Hot keys grabbed on the X root window. Each key is grabbed with checked requests, also
// with NumLock and CapsLock held, so that a key another client holds is refused (id 0).
// A grab holds a key code, so the keys are found and grabbed again whenever the keyboard map
// changes (setxkbmap, xmodmap, a new keyboard): the key the user chose stays the hot key.
#pragma once

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QTimer>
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
    bool isKeyboardMapChange(const xcb_generic_event_t* event) const;
    // Moves every grab to the key code its key has in the present map.
    void grabAgain();

    struct Grab {
        WindowHandle window;
        std::uint32_t keysym;
        xcb_keycode_t keycode;    // 0 while the map has no such key or another client holds it
        std::uint16_t modifiers;  // X modifier mask without the lock keys
    };
    std::map<int, Grab> grabs_;
    std::uint8_t xkb_first_event_ = 0;  // 0 without the XKEYBOARD extension
    // Grabs again once after a burst of map-change events (one change comes as several).
    QTimer grab_again_timer_;
    int next_id_ = 1;
    MessageCallback route_;
    WindowHandle route_window_ = 0;
};

// X keysym of a virtual-key code (function keys, letters, digits); 0 when unknown.
std::uint32_t keysymForVirtualKey(unsigned virtual_key);
// X modifier mask for hot-key modifier flags (1 Alt, 2 Control, 4 Shift, 8 Super).
std::uint16_t xModifiers(unsigned modifiers);

}  // namespace platform::x11
