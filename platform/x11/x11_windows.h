// Questions about the windows on the X server: which top-level window the user works in, its
// outer rectangle, and whether a window is on the screen. All coordinates are the root's.
#pragma once

#include <xcb/xcb.h>

#include <QRect>

namespace platform::x11 {

class WindowQueries {
  public:
    WindowQueries(xcb_connection_t* connection, xcb_window_t root);

    // The child of the root that holds the window (the window manager's frame, or the window
    // itself when it is not reparented); XCB_WINDOW_NONE when the window is gone.
    xcb_window_t topLevelOf(xcb_window_t window) const;
    bool isViewable(xcb_window_t window) const;
    // Outer rectangle of a child of the root, its border included; empty when it is gone.
    QRect outerRect(xcb_window_t top_level) const;

    // The viewable top-level the user works in: from _NET_ACTIVE_WINDOW while a window manager
    // that keeps it is alive, else from the input focus, else the one under the pointer.
    xcb_window_t activeTopLevel() const;

  private:
    xcb_window_t windowProperty(xcb_window_t window, xcb_atom_t property) const;
    bool windowManagerAlive() const;
    xcb_window_t viewableTopLevelOf(xcb_window_t window) const;

    xcb_connection_t* connection_;
    xcb_window_t root_;
    xcb_atom_t net_active_window_ = XCB_ATOM_NONE;
    xcb_atom_t net_supporting_wm_check_ = XCB_ATOM_NONE;
};

}  // namespace platform::x11
