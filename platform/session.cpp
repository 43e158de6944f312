/*
 * Decides the session kind from Qt's platform name, the XDG session variables and the xcb
 * connection, and words the reason shown when nothing can be captured.
 */
#include "platform/session.h"

#include <QGuiApplication>

#include "platform/x11/x11_connection.h"

namespace platform {

SessionKind chooseSession(const SessionFacts& facts) {
    // "wayland", "wayland-egl", "wayland-brcm": all of Qt's Wayland plugins.
    if (facts.qt_platform.startsWith(QLatin1String("wayland"))) return SessionKind::Wayland;
    if (facts.qt_platform != QLatin1String("xcb")) return SessionKind::None;
    // Trimmed and lowered, so " Wayland " still picks Wayland; with an empty or unknown type, a
    // non-empty WAYLAND_DISPLAY alone decides.
    const QString type = facts.session_type.trimmed().toLower();
    bool wayland_session = false;
    if (type == QLatin1String("wayland"))
        wayland_session = true;
    else if (type != QLatin1String("x11"))
        wayland_session = !facts.wayland_display.isEmpty();
    if (wayland_session) return SessionKind::Wayland;
    // A plain X11 session counts only while Qt actually holds an X connection; otherwise nothing
    // can be captured.
    return facts.x11_connected ? SessionKind::X11 : SessionKind::None;
}

SessionFacts currentSessionFacts() {
    SessionFacts facts;
    facts.qt_platform = QGuiApplication::platformName();
    facts.session_type = qEnvironmentVariable("XDG_SESSION_TYPE");
    facts.wayland_display = qEnvironmentVariable("WAYLAND_DISPLAY");
    facts.x11_connected = x11::available();
    return facts;
}

QString noCaptureReason(const SessionFacts& facts) {
    if (facts.qt_platform == QLatin1String("xcb"))
        return QStringLiteral("无法连接 X 服务器，不能截取屏幕。");
    return QStringLiteral("程序运行在 Qt 的“%1”平台上，不是 X11 或 Wayland 桌面，不能截取屏幕。")
        .arg(facts.qt_platform);
}

}  // namespace platform
