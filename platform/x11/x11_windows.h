// Questions about the windows on the X server: which top-level window the user works in, its
// outer rectangle, whether a window is on the screen or minimised; and the state a client
// window asks the window manager for when it is shown. All coordinates are the root's.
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

    // ICCCM WM_STATE of a client window is IconicState.
    bool isIconic(xcb_window_t client) const;
    // ICCCM WM_HINTS: the window manager gives the client the normal state when it next maps it.
    void setInitialStateNormal(xcb_window_t client) const;

    // The top-level the user works in, a viewable client window (one the window manager
    // manages, not an override-redirect window such as a menu or the manager's own focus
    // holder): from _NET_ACTIVE_WINDOW while a window manager that keeps it is alive, else
    // from the input focus, else the one under the pointer. XCB_WINDOW_NONE when there is none
    // (the manager says no window is active).
    xcb_window_t activeTopLevel() const;

  private:
    // The property's first window; has_property tells an absent property from a None value.
    xcb_window_t windowProperty(xcb_window_t window, xcb_atom_t property,
                                bool* has_property = nullptr) const;
    bool windowManagerAlive() const;
    bool hasWmState(xcb_window_t window) const;
    // Whether the window or one of its descendants is a client the window manager manages.
    bool holdsManagedClient(xcb_window_t window, int depth) const;
    bool isClientTopLevel(xcb_window_t top_level, bool managed) const;
    xcb_window_t clientTopLevelOf(xcb_window_t window, bool managed) const;

    xcb_connection_t* connection_;
    xcb_window_t root_;
    xcb_atom_t net_active_window_ = XCB_ATOM_NONE;
    xcb_atom_t net_supporting_wm_check_ = XCB_ATOM_NONE;
    xcb_atom_t wm_state_ = XCB_ATOM_NONE;
};

}  // namespace platform::x11
