// The runtime services chosen at start: real X11 ones on xcb, fakes offscreen. Tests install
// their own fakes before they build windows.
#pragma once

#include "platform/hot_keys.h"
#include "platform/screen_source.h"

namespace platform {

struct Services {
    HotKeys* hot_keys = nullptr;
    ScreenSource* screen = nullptr;
};

// The services in force; on first use the ones that suit the running Qt platform are made.
Services& services();
// Replaces them (not owned) until reset; pass {} to go back to the defaults.
void setServices(const Services& replacement);

}  // namespace platform
