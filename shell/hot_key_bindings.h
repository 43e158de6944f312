// The hot keys that the main window holds: the user's choices (config.ini, section
// "HotKeys"), registered for the main window with their ids kept in the key table. The three
// capture keys are held while the program runs; the key that stops a recording only while a
// recording runs, so that the key (F5 by default, a browser's reload) stays with the other
// programs the rest of the time.
#pragma once

#include <QStringList>

#include "platform/hot_key_settings.h"
#include "platform/hot_keys.h"

namespace shell {

// Ids of the four hot keys, in the order of registration, comparison and release; 0 for a
// key not held.
struct HotKeyTable {
    int FullScreenHotKeyId = 0;     // F10 unless the user chose another
    int WindowCaptureHotKeyId = 0;  // F11
    int RegionCaptureHotKeyId = 0;  // F12
    int StopRecordingHotKeyId = 0;  // F5, held only while a recording runs
};

class HotKeyBindings {
  public:
    using KeyChoices = platform::hot_key_settings::KeyChoices;

    void setWindow(platform::WindowHandle window) { window_ = window; }

    // Registers these choices in place of the ones held and returns the keys that could not
    // be had, each as "Ctrl+Alt+A（全屏截图）". The stop key is tried and given back at once
    // unless a recording runs. With keep_previous_on_failure, any key not had leaves the
    // previous choices registered as they were; otherwise whatever could be had is held.
    QStringList bind(const KeyChoices& choices, bool keep_previous_on_failure);
    // A recording starts (the stop key is registered) or ends (it is given back).
    void setRecording(bool recording);
    // Gives every key back (the way out of the program).
    void releaseAll();

    const KeyChoices& choices() const { return choices_; }
    const HotKeyTable& table() const { return table_; }

  private:
    int registerChoice(const platform::hot_key_settings::KeyChoice& choice);
    void unregister(int& id);
    // Registers the choices into table, the stop key only while recording; the keys not had.
    QStringList registerAll(const KeyChoices& choices, HotKeyTable& table);
    void unregisterAll(HotKeyTable& table);

    platform::WindowHandle window_ = 0;
    KeyChoices choices_ = platform::hot_key_settings::defaultChoices();
    HotKeyTable table_;
    bool recording_ = false;
};

// The message for keys that another program holds (bind's list); names every key.
QString takenKeysMessage(const QStringList& taken);

}  // namespace shell
