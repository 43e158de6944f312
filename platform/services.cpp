#include "platform/services.h"

#include <QGuiApplication>
#include <memory>

#include "platform/wayland/screencast_screen_source.h"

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

// A Wayland session, whether Qt talks Wayland or X11 through XWayland: there an X11 grab sees
// only X11 windows, so recordings come from the desktop's screencast.
bool inWaylandSession() {
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland"))) return true;
    if (platform != QLatin1String("xcb")) return false;  // offscreen and the like: tests
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") &&
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace

Services& services() {
    if (!g_services.hot_keys) {
        auto& d = defaults();
        if (!d.hot_keys) d.hot_keys = createHotKeys();
        g_services.hot_keys = d.hot_keys.get();
    }
    if (!g_services.screen) {
        auto& d = defaults();
        if (!d.screen) {
            d.screen = createScreenSource();
            if (inWaylandSession())
                d.screen = std::make_unique<wayland::ScreenCastScreenSource>(std::move(d.screen));
        }
        g_services.screen = d.screen.get();
    }
    return g_services;
}

void setServices(const Services& replacement) {
    g_services = replacement;
}

}  // namespace platform
