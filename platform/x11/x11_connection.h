// Access to Qt's own xcb connection, and RAII holders for xcb replies.
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace platform::x11 {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// Qt's connection and the root window of its default screen; null when Qt does not run on xcb.
xcb_connection_t* connection();
xcb_window_t rootWindow();
bool available();

}  // namespace platform::x11
