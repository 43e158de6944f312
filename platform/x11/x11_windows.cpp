#include "platform/x11/x11_windows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/x11/x11_connection.h"

namespace platform::x11 {

namespace {

xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// ICCCM values of WM_STATE's state and WM_HINTS' initial_state, and the hints' layout.
constexpr std::uint32_t kNormalState = 1;
constexpr std::uint32_t kIconicState = 3;
constexpr std::uint32_t kStateHintFlag = 1u << 1;
constexpr std::size_t kWmHintsWords = 9;  // flags, input, initial_state, ..., window_group
constexpr std::size_t kInitialStateWord = 2;

// A window manager nests frames only a few levels deep; more means something is wrong.
constexpr int kMaxTreeDepth = 64;
// How deep below a frame the client window is looked for.
constexpr int kMaxFrameDepth = 4;

}  // namespace

WindowQueries::WindowQueries(xcb_connection_t* connection, xcb_window_t root)
    : connection_(connection), root_(root) {
    net_active_window_ = internAtom(connection_, "_NET_ACTIVE_WINDOW");
    net_supporting_wm_check_ = internAtom(connection_, "_NET_SUPPORTING_WM_CHECK");
    wm_state_ = internAtom(connection_, "WM_STATE");
}

xcb_window_t WindowQueries::windowProperty(xcb_window_t window, xcb_atom_t property,
                                           bool* has_property) const {
    if (has_property) *has_property = false;
    if (property == XCB_ATOM_NONE) return XCB_WINDOW_NONE;
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, property, XCB_ATOM_WINDOW, 0, 1),
        nullptr));
    if (has_property) *has_property = reply && reply->type == XCB_ATOM_WINDOW;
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

// ICCCM: the window manager puts WM_STATE on every client window it manages.
bool WindowQueries::hasWmState(xcb_window_t window) const {
    if (wm_state_ == XCB_ATOM_NONE) return false;
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, wm_state_, XCB_ATOM_ANY, 0, 1),
        nullptr));
    return reply && reply->type != XCB_ATOM_NONE;
}

bool WindowQueries::holdsManagedClient(xcb_window_t window, int depth) const {
    if (hasWmState(window)) return true;
    if (depth >= kMaxFrameDepth) return false;
    Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
    if (!tree) return false;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    for (int i = 0; i < count; ++i)
        if (holdsManagedClient(children[i], depth + 1)) return true;
    return false;
}

// Under a window manager a client lies in (or is) a top-level with WM_STATE; the manager's
// frames may be override-redirect themselves. Without one, every top-level that is not
// override-redirect is a client.
bool WindowQueries::isClientTopLevel(xcb_window_t top_level, bool managed) const {
    if (top_level == XCB_WINDOW_NONE) return false;
    Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, top_level), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
        attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
        return false;
    return managed ? holdsManagedClient(top_level, 0) : !attributes->override_redirect;
}

bool WindowQueries::isIconic(xcb_window_t client) const {
    if (wm_state_ == XCB_ATOM_NONE || client == XCB_WINDOW_NONE) return false;
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, client, wm_state_, wm_state_, 0, 2),
        nullptr));
    if (!reply || reply->type != wm_state_ || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) < 4)
        return false;
    std::uint32_t state;
    std::memcpy(&state, xcb_get_property_value(reply.get()), sizeof state);
    return state == kIconicState;
}

void WindowQueries::setInitialStateNormal(xcb_window_t client) const {
    if (client == XCB_WINDOW_NONE) return;
    std::uint32_t hints[kWmHintsWords] = {};
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection_,
                               xcb_get_property(connection_, 0, client, XCB_ATOM_WM_HINTS,
                                                XCB_ATOM_WM_HINTS, 0, kWmHintsWords),
                               nullptr));
    if (reply && reply->type == XCB_ATOM_WM_HINTS && reply->format == 32) {
        const auto bytes = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
        std::memcpy(hints, xcb_get_property_value(reply.get()), std::min(bytes, sizeof hints));
    }
    // The other hints (input, icon, group) stay as the window set them.
    hints[0] |= kStateHintFlag;
    hints[kInitialStateWord] = kNormalState;
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, client, XCB_ATOM_WM_HINTS,
                        XCB_ATOM_WM_HINTS, 32, kWmHintsWords, hints);
}

xcb_window_t WindowQueries::clientTopLevelOf(xcb_window_t window, bool managed) const {
    const xcb_window_t top = topLevelOf(window);
    return isClientTopLevel(top, managed) ? top : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
}

xcb_window_t WindowQueries::activeTopLevel() const {
    const bool managed = windowManagerAlive();
    if (managed) {
        bool has_property = false;
        const xcb_window_t active = windowProperty(root_, net_active_window_, &has_property);
        // A manager that keeps the property knows best: None means no window is active, and
        // the focus then lies on something of its own.
        if (has_property) return clientTopLevelOf(active, managed);
    }
    Reply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    if (focus && focus->focus != XCB_INPUT_FOCUS_POINTER_ROOT) {
        const xcb_window_t focused = clientTopLevelOf(focus->focus, managed);
        if (focused != XCB_WINDOW_NONE) return focused;
    }
    Reply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr));
    return pointer ? clientTopLevelOf(pointer->child, managed)
                   : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
}

}  // namespace platform::x11
