// The X11 services, made when the session is an X server (platform/session.h).
#include "platform/x11/x11_services.h"

#include "platform/x11/x11_hot_keys.h"
#include "platform/x11/x11_screen_source.h"

namespace platform::x11 {

std::unique_ptr<HotKeys> createX11HotKeys() {
    return std::make_unique<X11HotKeys>();
}

std::unique_ptr<ScreenSource> createX11ScreenSource() {
    return std::make_unique<X11ScreenSource>();
}

}  // namespace platform::x11
