// Factories of the X11 services; only the session loader calls them, and only on xcb.
#pragma once

#include <memory>

#include "platform/hot_keys.h"
#include "platform/screen_source.h"

namespace platform::x11 {

std::unique_ptr<HotKeys> createX11HotKeys();
std::unique_ptr<ScreenSource> createX11ScreenSource();

}  // namespace platform::x11
