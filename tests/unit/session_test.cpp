// Which session the program believes it runs in decides where every picture comes from: a wrong
// answer is a black picture (X11 grabs on XWayland) or a capture that does nothing.
#include "platform/session.h"

#include <gtest/gtest.h>

namespace {

using platform::SessionKind;

// One table row: the three strings go into SessionFacts through fromLatin1 and the bool says
// whether an X connection exists, and expected is what chooseSession must return for them; the
// rows whose names say a variable is unset give it as "".
struct Case {
    const char* name;
    const char* qt_platform;
    const char* session_type;
    const char* wayland_display;
    bool x11_connected;
    SessionKind expected;
};

// As the rows fix it, the wayland and wayland-egl plugins give Wayland, and xcb with a connection
// gives Wayland when the session type says wayland in any letter case or, with no session type,
// when WAYLAND_DISPLAY is set. A session type of x11 outranks a stray WAYLAND_DISPLAY. xcb without
// a connection, and every other plugin, give None whatever the environment says.
TEST(SessionTest, ChoosesTheDesktopFromQtsPluginAndTheSessionsEnvironment) {
    const Case cases[] = {
        {"plain X11 desktop", "xcb", "x11", "", true, SessionKind::X11},
        {"X11 from a console login", "xcb", "tty", "", true, SessionKind::X11},
        {"X11, no session type at all", "xcb", "", "", true, SessionKind::X11},
        {"Qt's wayland plugin", "wayland", "wayland", "wayland-0", false, SessionKind::Wayland},
        {"wayland plugin, session type unset", "wayland", "", "", false, SessionKind::Wayland},
        {"wayland-egl plugin", "wayland-egl", "", "wayland-1", false, SessionKind::Wayland},
        {"xcb on XWayland in a Wayland session", "xcb", "wayland", "wayland-0", true,
         SessionKind::Wayland},
        {"xcb on XWayland, WAYLAND_DISPLAY unset", "xcb", "wayland", "", true,
         SessionKind::Wayland},
        {"xcb on XWayland, only WAYLAND_DISPLAY says so", "xcb", "", "wayland-0", true,
         SessionKind::Wayland},
        {"session type in capitals", "xcb", "Wayland", "", true, SessionKind::Wayland},
        // The login manager's word beats a WAYLAND_DISPLAY left over from a nested compositor.
        {"X11 session with a stray WAYLAND_DISPLAY", "xcb", "x11", "wayland-0", true,
         SessionKind::X11},
        {"xcb without an X connection", "xcb", "x11", "", false, SessionKind::None},
        {"offscreen", "offscreen", "wayland", "wayland-0", false, SessionKind::None},
        {"minimal", "minimal", "x11", "", false, SessionKind::None},
        {"vnc plugin", "vnc", "", "", false, SessionKind::None},
    };
    // SCOPED_TRACE puts the row's name on any failure, since every row shares this one test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::SessionFacts facts;
        facts.qt_platform = QString::fromLatin1(c.qt_platform);
        facts.session_type = QString::fromLatin1(c.session_type);
        facts.wayland_display = QString::fromLatin1(c.wayland_display);
        facts.x11_connected = c.x11_connected;
        EXPECT_EQ(platform::chooseSession(facts), c.expected);
    }
}

// Only the platform name is set, and the check is that the reason quotes it between curly quotes;
// the wording around it is left free.
TEST(SessionTest, TheReasonForNoCaptureNamesQtsPlatform) {
    platform::SessionFacts facts;
    facts.qt_platform = QStringLiteral("offscreen");
    EXPECT_TRUE(platform::noCaptureReason(facts).contains(QStringLiteral("“offscreen”")));
}

}  // namespace
