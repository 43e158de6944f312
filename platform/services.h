// The runtime services chosen at start for the session the program runs in (platform/session.h):
// X11, the Wayland portals, or null services that say why nothing can be captured. Tests install
// their own fakes with setServices before they build windows; the program never makes a fake.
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
