/*
 * Keeps hot-key registrations in memory for tests. registerHotKey gives out ids from a growing
 * counter into a map keyed by id, and refuses a key-and-modifier pair that is already in the map
 * or was marked by holdElsewhere. press finds the first entry with that pair and, when
 * routeMessage has set a callback for the entry's window, calls that callback with the id as
 * wparam.
 */
#include "platform/hot_keys.h"

#include <algorithm>

namespace platform {

int FakeHotKeys::registerHotKey(WindowHandle window, unsigned modifiers, unsigned virtual_key) {
    if (isRegistered(virtual_key, modifiers)) return 0;
    const std::pair<unsigned, unsigned> key{virtual_key, modifiers};
    if (std::find(held_elsewhere_.begin(), held_elsewhere_.end(), key) != held_elsewhere_.end())
        return 0;
    // Ids start at 1 and are not reused after an unregister, so 0 never names a key and can mean
    // failure.
    const int id = next_id_++;
    keys_[id] = Key{window, virtual_key, modifiers};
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

bool FakeHotKeys::press(unsigned virtual_key, unsigned modifiers) {
    for (const auto& [id, key] : keys_) {
        if (key.virtual_key != virtual_key || key.modifiers != modifiers) continue;
        // A matching key on a window other than the routed one still counts as pressed, but
        // nothing is delivered.
        if (route_ && key.window == route_window_) {
            const std::intptr_t wparam = id;
            route_(key.window, kHotKeyMessage, &wparam, 0);
        }
        return true;
    }
    return false;
}

bool FakeHotKeys::isRegistered(unsigned virtual_key, unsigned modifiers) const {
    for (const auto& entry : keys_)
        if (entry.second.virtual_key == virtual_key && entry.second.modifiers == modifiers)
            return true;
    return false;
}

void FakeHotKeys::holdElsewhere(unsigned virtual_key, unsigned modifiers) {
    held_elsewhere_.emplace_back(virtual_key, modifiers);
}

}  // namespace platform
