// Factories of a Wayland session's services; only the session loader calls them.
#pragma once

#include <memory>

#include "platform/hot_keys.h"
#include "platform/screen_source.h"

namespace platform::wayland {

// Screen pictures through org.freedesktop.portal.Screenshot (portal_screen_source.h).
std::unique_ptr<ScreenSource> createPortalScreenSource();
// System-wide hot keys of a Wayland session (wayland_hot_keys.cpp).
std::unique_ptr<HotKeys> createWaylandHotKeys();

}  // namespace platform::wayland
