// The screen of a Wayland session, through the desktop's Screenshot portal. A Wayland client
// cannot read the screen itself; the portal writes a picture file for each request, which is
// read and then removed (the user asked us for a picture, not for a file in their folders).
//
// The full screen is a non-interactive Screenshot: GNOME and KDE answer without a dialog once
// the permission store allows screenshots for us (GNOME asks the user once otherwise). The
// foreground window: no desktop tells an ordinary client which window is in front and where
// (GNOME and KDE keep that to their own tools), so the user picks it in the portal's
// interactive dialog. The pointer is known only over our own windows.
//
// Grabs wait for the portal in a local event loop on the GUI thread (input waits, paints go
// on), at most kScreenshotTimeout_ms (long enough for GNOME's one-time "Allow…?" question), or
// kInteractiveTimeout_ms while the user chooses.
#pragma once

#include <QDBusConnection>

#include "platform/screen_source.h"
#include "platform/wayland/portal_request.h"

namespace platform::wayland {

inline constexpr int kScreenshotTimeout_ms = 60000;
inline constexpr int kInteractiveTimeout_ms = 300000;

class PortalScreenSource final : public ScreenSource {
  public:
    explicit PortalScreenSource(QDBusConnection bus = QDBusConnection::sessionBus());

    // The last picture's size; before the first, Qt's primary screen in device pixels.
    QSize screenSize() override;
    QImage grabScreen() override;
    QPoint pointerPosition() override;
    QRect foregroundWindowRect() override { return {}; }
    QString lastFailure() override { return last_failure_; }
    // Sends what Qt has queued for the compositor (a window hidden, a menu closed): Qt writes
    // to the Wayland connection only as its event loop runs, and the captures' wait before a
    // shot blocks it.
    void syncWithDisplay() override;
    void waitUntilWindowHidden(WindowHandle window, int timeout_ms) override;
    // A Wayland compositor does not say whether it keeps a window minimised; Qt's own state
    // of our window (what we asked for last) is the best word there is.
    bool isWindowMinimized(WindowHandle window) override;
    bool isWindowShownNormally(WindowHandle window) override;
    QString recordingUnavailableReason() override;
    bool windowChosenByUser() override { return true; }
    QImage chooseWindowPicture() override;

  private:
    QImage screenshot(bool interactive, int timeout_ms);

    QDBusConnection bus_;
    QSize last_size_;
    QString last_failure_;
};

// What the portal's answer holds: the picture it saved, read into Format_RGB32 and its file
// removed; or a null image and the reason for the user (empty when the user cancelled).
QImage pictureFromScreenshotAnswer(const PortalResponse& answer, QString* failure);

}  // namespace platform::wayland
