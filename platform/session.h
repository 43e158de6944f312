// Which kind of desktop session the program runs in, and so where its screen pictures and hot
// keys come from. The choice is made once at start from Qt's platform plugin and the session's
// environment; chooseSession is pure so that every combination can be tested.
#pragma once

#include <QString>

namespace platform {

enum class SessionKind {
    X11,      // an X server is the desktop: xcb grabs and key grabs
    Wayland,  // a Wayland compositor is the desktop: the desktop portals over D-Bus
    None,     // no desktop we can capture from (offscreen, minimal, a VNC plugin...)
};

struct SessionFacts {
    QString qt_platform;      // QGuiApplication::platformName(): "xcb", "wayland", "offscreen"...
    QString session_type;     // XDG_SESSION_TYPE as set by the login manager ("x11", "wayland")
    QString wayland_display;  // WAYLAND_DISPLAY
    bool x11_connected = false;  // Qt holds an xcb connection
};

// Qt's wayland plugin means Wayland. Qt's xcb plugin means X11 unless the X server is XWayland
// inside a Wayland session: an X11 grab there shows only the X11 windows (black elsewhere), and
// X11 key grabs work only while an X11 window has the keyboard, so the portals are used instead.
// XDG_SESSION_TYPE decides when it names x11 or wayland; WAYLAND_DISPLAY decides otherwise.
SessionKind chooseSession(const SessionFacts& facts);

// The facts of the running program (needs the QGuiApplication).
SessionFacts currentSessionFacts();

// Why nothing can be captured in a session of kind None, in words for the user.
QString noCaptureReason(const SessionFacts& facts);

}  // namespace platform
