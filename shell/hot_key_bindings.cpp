/*
 * Registers the main window's hot keys through the platform's hot-key service and keeps each id in
 * a HotKeyTable, where 0 means a key not held. bind gives back every key held, registers the new
 * choices into a fresh table, and then either adopts that table or, when a key fails and
 * keep_previous_on_failure is set, puts the old choices back. setRecording adds or drops only the
 * stop key, and releaseAll gives everything back.
 */
#include "shell/hot_key_bindings.h"

#include "platform/services.h"

namespace shell {

namespace keys_settings = platform::hot_key_settings;

int HotKeyBindings::registerChoice(const keys_settings::KeyChoice& choice) {
    platform::HotKeys* keys = platform::services().hot_keys;
    // With no hot-key service the result is 0, so every key then counts as one that could not be
    // had.
    return keys ? keys->registerHotKey(window_, choice.modifiers, choice.virtual_key) : 0;
}

void HotKeyBindings::unregister(int& id) {
    if (id != 0)
        if (platform::HotKeys* keys = platform::services().hot_keys)
            keys->unregisterHotKey(window_, id);
    // The id is reset even when nothing was registered, so a table can be unregistered twice
    // without a second release.
    id = 0;
}

QStringList HotKeyBindings::registerAll(const KeyChoices& choices, HotKeyTable& table) {
    // Pointers into the table in action order (full screen, window, region, stop), so action i
    // writes its id into the matching field.
    int* const ids[keys_settings::kActionCount] = {
        &table.FullScreenHotKeyId, &table.WindowCaptureHotKeyId, &table.RegionCaptureHotKeyId,
        &table.StopRecordingHotKeyId};
    QStringList taken;
    for (int action = 0; action < keys_settings::kActionCount; ++action) {
        *ids[action] = registerChoice(choices[action]);
        if (*ids[action] != 0)
            if (platform::HotKeys* keys = platform::services().hot_keys)
                keys->describeHotKey(*ids[action], keys_settings::actionCaption(action));
        // For example, a Ctrl+Alt+A for action 0 that another program holds adds
        // "Ctrl+Alt+A（全屏截图）".
        if (*ids[action] == 0)
            taken << QStringLiteral("%1（%2）")
                         .arg(keys_settings::keyText(choices[action]),
                              keys_settings::actionCaption(action));
    }
    // Tried so that a stop key held elsewhere is known now, not when a recording needs it.
    if (!recording_) unregister(table.StopRecordingHotKeyId);
    return taken;
}

void HotKeyBindings::unregisterAll(HotKeyTable& table) {
    unregister(table.FullScreenHotKeyId);
    unregister(table.WindowCaptureHotKeyId);
    unregister(table.RegionCaptureHotKeyId);
    unregister(table.StopRecordingHotKeyId);
}

QStringList HotKeyBindings::bind(const KeyChoices& choices, bool keep_previous_on_failure) {
    // Ours are given back first, so that two actions may swap their keys.
    unregisterAll(table_);
    HotKeyTable wanted;
    const QStringList taken = registerAll(choices, wanted);
    // The half-registered new table is given back before the old choices are registered again into
    // table_. Failures of that re-registration are not reported, so only the list for the new
    // choices is returned.
    if (!taken.isEmpty() && keep_previous_on_failure) {
        unregisterAll(wanted);
        registerAll(choices_, table_);
        return taken;
    }
    table_ = wanted;
    choices_ = choices;
    return taken;
}

void HotKeyBindings::setRecording(bool recording) {
    if (recording == recording_) return;
    recording_ = recording;
    if (recording) {
        table_.StopRecordingHotKeyId = registerChoice(choices_[keys_settings::kStopRecording]);
        if (table_.StopRecordingHotKeyId != 0)
            platform::services().hot_keys->describeHotKey(
                table_.StopRecordingHotKeyId,
                keys_settings::actionCaption(keys_settings::kStopRecording));
    } else
        unregister(table_.StopRecordingHotKeyId);
}

void HotKeyBindings::releaseAll() {
    unregisterAll(table_);
    recording_ = false;
}

QString takenKeysMessage(const QStringList& taken) {
    return QStringLiteral(
               "以下热键已被其他程序占用，本程序收不到：\n%1\n"
               "请在“程序设置”菜单的“热键选项”中另选热键。")
        .arg(taken.join(QLatin1Char('\n')));
}

}  // namespace shell
