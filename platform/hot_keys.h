// System-wide hot keys. A registration returns an id (0 when the key could not be had); a
// press of the key reaches the routed callback as the hot-key message with the id as wParam.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/window_handle.h"

namespace platform {

inline constexpr unsigned kHotKeyMessage = 0x0312;

// Virtual-key codes of the keys the program uses.
inline constexpr unsigned kVkF5 = 0x74;
inline constexpr unsigned kVkF10 = 0x79;
inline constexpr unsigned kVkF11 = 0x7A;
inline constexpr unsigned kVkF12 = 0x7B;
inline constexpr unsigned kVkF1 = 0x70;

// Modifier flags of a registration, as the Windows hot-key calls number them.
inline constexpr unsigned kModAlt = 1;
inline constexpr unsigned kModControl = 2;
inline constexpr unsigned kModShift = 4;

// Receives the message's four words; the hot-key id is *wparam.
using MessageCallback = std::function<int(WindowHandle window, unsigned message,
                                          const std::intptr_t* wparam, std::intptr_t lparam)>;

class HotKeys {
  public:
    virtual ~HotKeys() = default;
    // Returns the new key's id, or 0 when the key is taken or unknown.
    virtual int registerHotKey(WindowHandle window, unsigned modifiers, unsigned virtual_key) = 0;
    virtual bool unregisterHotKey(WindowHandle window, int id) = 0;
    // Routes one message number of a window to a callback (replacing an earlier route).
    virtual bool routeMessage(WindowHandle window, unsigned message, MessageCallback callback) = 0;
    // What a registered key does, in words, for a desktop that shows the keys it gives out
    // (the GlobalShortcuts portal); other sources ignore it.
    virtual void describeHotKey(int /*id*/, const QString& /*description*/) {}
};

// Hot keys for tests only (installed with setServices): a registration succeeds unless the key
// is registered already or a test has marked it as held by another program; tests press keys
// with press(). The program never makes one.
class FakeHotKeys final : public HotKeys {
  public:
    int registerHotKey(WindowHandle window, unsigned modifiers, unsigned virtual_key) override;
    bool unregisterHotKey(WindowHandle window, int id) override;
    bool routeMessage(WindowHandle window, unsigned message, MessageCallback callback) override;

    // Delivers a press of the registered key with these modifiers; false when none.
    bool press(unsigned virtual_key, unsigned modifiers = 0);
    bool isRegistered(unsigned virtual_key, unsigned modifiers = 0) const;
    std::size_t registeredCount() const { return keys_.size(); }
    // From now on the key cannot be registered, as when another program holds it.
    void holdElsewhere(unsigned virtual_key, unsigned modifiers = 0);

  private:
    struct Key {
        WindowHandle window;
        unsigned virtual_key;
        unsigned modifiers;
    };
    std::map<int, Key> keys_;
    std::vector<std::pair<unsigned, unsigned>> held_elsewhere_;  // (key, modifiers)
    int next_id_ = 1;
    MessageCallback route_;
    WindowHandle route_window_ = 0;
};

// The hot keys for the session the program runs in (platform/session.h): X11 key grabs, the
// Wayland source, or none (every registration fails).
std::unique_ptr<HotKeys> createHotKeys();

}  // namespace platform
