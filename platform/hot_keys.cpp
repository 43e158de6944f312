#include "platform/hot_keys.h"

namespace platform {

int FakeHotKeys::registerHotKey(WindowHandle window, unsigned, unsigned virtual_key) {
    if (isRegistered(virtual_key)) return 0;
    const int id = next_id_++;
    keys_[id] = Key{window, virtual_key};
    return id;
}

bool FakeHotKeys::unregisterHotKey(WindowHandle window, int id) {
    const auto it = keys_.find(id);
    if (it == keys_.end() || it->second.window != window) return false;
    keys_.erase(it);
    return true;
}

bool FakeHotKeys::routeMessage(WindowHandle window, unsigned message, MessageCallback callback) {
    if (message != kHotKeyMessage) return false;
    route_window_ = window;
    route_ = std::move(callback);
    return true;
}

bool FakeHotKeys::press(unsigned virtual_key) {
    for (const auto& [id, key] : keys_) {
        if (key.virtual_key != virtual_key) continue;
        if (route_ && key.window == route_window_) {
            const std::intptr_t wparam = id;
            route_(key.window, kHotKeyMessage, &wparam, 0);
        }
        return true;
    }
    return false;
}

bool FakeHotKeys::isRegistered(unsigned virtual_key) const {
    for (const auto& entry : keys_)
        if (entry.second.virtual_key == virtual_key) return true;
    return false;
}

}  // namespace platform
