// The primary screen of the X server: pixels of the root window (MIT-SHM, else GetImage), the
// pointer and the outer rectangle of the active window. Grabs may come from any thread.
#pragma once

#include <xcb/xcb.h>

#include <QMetaObject>
#include <QRect>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/screen_source.h"
#include "platform/x11/x11_windows.h"

namespace platform::x11 {

class SharedImagePool;

class X11ScreenSource final : public ScreenSource {
  public:
    // Made on the GUI thread, on Qt's own connection.
    X11ScreenSource();
    ~X11ScreenSource() override;

    QSize screenSize() override;
    QImage grabScreen() override;
    // Lands in the target's own memory when the target came from an earlier call (and is not
    // shared): no copy. The fourth byte of each pixel is then whatever the server holds;
    // Qt ignores it for Format_RGB32 except when painting onto premultiplied alpha, so
    // images meant for drawing come from grabScreen.
    bool grabScreenInto(QImage& target) override;
    QPoint pointerPosition() override;
    QRect foregroundWindowRect() override;
    void syncWithDisplay() override;
    void waitUntilWindowHidden(WindowHandle window, int timeout_ms) override;
    bool isWindowMinimized(WindowHandle window) override;
    bool isWindowShownNormally(WindowHandle window) override;
    void showNextInNormalState(WindowHandle window) override;

    // Whether grabs go through shared memory (false: GetImage over the socket).
    bool usesSharedMemory();

  private:
    // The primary screen in root coordinates, kept up to date from Qt on the GUI thread.
    QRect primaryRect() const;
    void updatePrimaryRect();
    bool grabIntoLocked(QImage& target);
    bool grabWithGetImage(const QRect& area, QImage& target);

    xcb_connection_t* connection_;
    xcb_window_t root_;
    bool pixels_are_bgrx_ = false;  // depth 24 at 32 bits per pixel, least significant byte first
    WindowQueries windows_;

    mutable std::mutex rect_mutex_;
    QRect primary_rect_;
    std::vector<QMetaObject::Connection> screen_connections_;

    std::mutex grab_mutex_;  // one grab at a time
    std::shared_ptr<SharedImagePool> pool_;
    bool shm_unavailable_ = false;
    QImage scratch_;  // grabScreen's grab, before its copy
};

// Copies rows of 32-bit pixels B, G, R, X into an image of Format_RGB32, setting the fourth
// byte to 0xff as that format asks.
void copyBgrxRows(const std::uint8_t* source, std::size_t source_bytes_per_line, QImage& target);

}  // namespace platform::x11
