// The native handle of a top-level window as the platform services take it (an X window id).
#pragma once

#include <cstdint>

namespace platform {

using WindowHandle = std::uintptr_t;

}  // namespace platform
