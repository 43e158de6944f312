#include "platform/x11/x11_windows.h"

#include <cstring>

#include "platform/x11/x11_connection.h"

namespace platform::x11 {

namespace {

xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// A window manager nests frames only a few levels deep; more means something is wrong.
constexpr int kMaxTreeDepth = 64;

}  // namespace

WindowQueries::WindowQueries(xcb_connection_t* connection, xcb_window_t root)
    : connection_(connection), root_(root) {
    net_active_window_ = internAtom(connection_, "_NET_ACTIVE_WINDOW");
    net_supporting_wm_check_ = internAtom(connection_, "_NET_SUPPORTING_WM_CHECK");
}

xcb_window_t WindowQueries::windowProperty(xcb_window_t window, xcb_atom_t property) const {
    if (property == XCB_ATOM_NONE) return XCB_WINDOW_NONE;
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, property, XCB_ATOM_WINDOW, 0, 1),
        nullptr));
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) < 4)
        return XCB_WINDOW_NONE;
    xcb_window_t value;
    std::memcpy(&value, xcb_get_property_value(reply.get()), sizeof value);
    return value;
}

// EWMH: the root names a child window of the manager that names itself again; a stale
// property left by a manager that has gone fails this test.
bool WindowQueries::windowManagerAlive() const {
    const xcb_window_t check = windowProperty(root_, net_supporting_wm_check_);
    return check != XCB_WINDOW_NONE && windowProperty(check, net_supporting_wm_check_) == check;
}

xcb_window_t WindowQueries::topLevelOf(xcb_window_t window) const {
    if (window == XCB_WINDOW_NONE || window == root_) return XCB_WINDOW_NONE;
    for (int depth = 0; depth < kMaxTreeDepth; ++depth) {
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
        if (!tree) return XCB_WINDOW_NONE;
        if (tree->parent == root_ || tree->parent == XCB_WINDOW_NONE) return window;
        window = tree->parent;
    }
    return XCB_WINDOW_NONE;
}

bool WindowQueries::isViewable(xcb_window_t window) const {
    if (window == XCB_WINDOW_NONE) return false;
    Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, window), nullptr));
    // An input-only window (a manager's focus holder) shows nothing that could be captured.
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
           attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
}

QRect WindowQueries::outerRect(xcb_window_t top_level) const {
    if (top_level == XCB_WINDOW_NONE) return {};
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, top_level), nullptr));
    if (!geometry) return {};
    // x and y of a child of the root are the outer corner of its border.
    const int border = geometry->border_width;
    return QRect(geometry->x, geometry->y, geometry->width + 2 * border,
                 geometry->height + 2 * border);
}

xcb_window_t WindowQueries::viewableTopLevelOf(xcb_window_t window) const {
    const xcb_window_t top = topLevelOf(window);
    return isViewable(top) ? top : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
}

xcb_window_t WindowQueries::activeTopLevel() const {
    if (windowManagerAlive()) {
        const xcb_window_t active = viewableTopLevelOf(windowProperty(root_, net_active_window_));
        if (active != XCB_WINDOW_NONE) return active;
    }
    Reply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    if (focus && focus->focus != XCB_INPUT_FOCUS_POINTER_ROOT) {
        const xcb_window_t focused = viewableTopLevelOf(focus->focus);
        if (focused != XCB_WINDOW_NONE) return focused;
    }
    Reply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr));
    return pointer ? viewableTopLevelOf(pointer->child)
                   : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
}

}  // namespace platform::x11
