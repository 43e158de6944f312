#include "platform/services.h"

#include <memory>

namespace platform {

namespace {

struct Defaults {
    std::unique_ptr<HotKeys> hot_keys;
    std::unique_ptr<ScreenSource> screen;
};

Defaults& defaults() {
    static Defaults d;
    return d;
}

Services g_services;

}  // namespace

Services& services() {
    if (!g_services.hot_keys) {
        auto& d = defaults();
        if (!d.hot_keys) d.hot_keys = createHotKeys();
        g_services.hot_keys = d.hot_keys.get();
    }
    if (!g_services.screen) {
        auto& d = defaults();
        if (!d.screen) d.screen = createScreenSource();
        g_services.screen = d.screen.get();
    }
    return g_services;
}

void setServices(const Services& replacement) {
    g_services = replacement;
}

}  // namespace platform
