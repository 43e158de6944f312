// Hot keys in a Wayland session: a Wayland client cannot grab keys, so they are asked of the
// desktop's GlobalShortcuts portal (portal_hot_keys.h).
#include <memory>

#include "platform/wayland/portal_hot_keys.h"
#include "platform/wayland/wayland_services.h"

namespace platform::wayland {

std::unique_ptr<HotKeys> createWaylandHotKeys() {
    return std::make_unique<PortalHotKeys>();
}

}  // namespace platform::wayland
