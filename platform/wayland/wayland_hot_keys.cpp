// Hot keys in a Wayland session. A Wayland client cannot grab keys; until the desktop's
// GlobalShortcuts portal is used here, no key is registered and every registration reports
// failure (id 0), so the program does not pretend to listen.
#include <memory>

#include "platform/null_services.h"
#include "platform/wayland/wayland_services.h"

namespace platform::wayland {

std::unique_ptr<HotKeys> createWaylandHotKeys() {
    return std::make_unique<NullHotKeys>();
}

}  // namespace platform::wayland
