/*
 * Hands out the process-wide pair of hot-key and screen services: services() fills each empty slot
 * from lazily built defaults chosen by the session kind, and setServices overwrites both pointers
 * with borrowed ones. Defaults are made at most once and kept for the process, so resetting with
 * {} points back at the same objects.
 */
#include "platform/services.h"

#include <memory>

#include "platform/null_services.h"
#include "platform/session.h"
#include "platform/wayland/wayland_services.h"
#include "platform/x11/x11_services.h"

namespace platform {

namespace {

struct Defaults {
    std::unique_ptr<HotKeys> hot_keys;
    std::unique_ptr<ScreenSource> screen;
};

// Owns the default services, which outlive every replacement installed with setServices.
Defaults& defaults() {
    static Defaults d;
    return d;
}

Services g_services;

}  // namespace

std::unique_ptr<HotKeys> createHotKeys() {
    switch (chooseSession(currentSessionFacts())) {
        case SessionKind::X11:
            return x11::createX11HotKeys();
        case SessionKind::Wayland:
            return wayland::createWaylandHotKeys();
        case SessionKind::None:
            break;
    }
    return std::make_unique<NullHotKeys>();
}

std::unique_ptr<ScreenSource> createScreenSource() {
    const SessionFacts facts = currentSessionFacts();
    switch (chooseSession(facts)) {
        case SessionKind::X11:
            return x11::createX11ScreenSource();
        case SessionKind::Wayland:
            return wayland::createPortalScreenSource();
        case SessionKind::None:
            break;
    }
    return std::make_unique<NullScreenSource>(noCaptureReason(facts));
}

Services& services() {
    // Each slot is checked on its own, so a replacement that sets only screen still gets the
    // default hot keys.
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
