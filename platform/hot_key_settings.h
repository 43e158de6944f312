// The user's choice of hot keys: section "HotKeys" of config.ini beside the program, one key
// per action, each value a text such as "F10" or "Ctrl+Alt+A". A missing or unreadable value
// means the action's default (F10, F11, F12, F5), so a program that never saved its keys uses
// those.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace platform::hot_key_settings {

inline const QString kSection = QStringLiteral("HotKeys");

// The four actions, in the order of the key table (registration, comparison, release).
enum Action { kFullScreen = 0, kWindowCapture = 1, kRegionCapture = 2, kStopRecording = 3 };
inline constexpr int kActionCount = 4;

struct KeyChoice {
    unsigned modifiers = 0;    // platform::kModShift | kModControl | kModAlt
    unsigned virtual_key = 0;  // 'A'..'Z' or F1..F12 (0x70..0x7B)
    bool operator==(const KeyChoice&) const = default;
};
using KeyChoices = std::array<KeyChoice, kActionCount>;

// F10, F11, F12 and F5 without modifiers.
KeyChoices defaultChoices();

// The ini key of an action ("FullScreen", ...) and its caption on the hot-key page.
QString iniKey(int action);
QString actionCaption(int action);

// "Ctrl+Alt+A": the modifiers in the order Ctrl, Alt, Shift, then the key.
QString keyText(const KeyChoice& choice);
// The reverse of keyText: modifiers in any order and letter case, spaces ignored; nullopt for
// anything else, also for a key that the hot-key page does not offer.
std::optional<KeyChoice> parseKeyText(const QString& text);

// Why a set of choices cannot be used, as the user reads it; empty when it can. A letter
// needs Ctrl or Alt (alone it would take typing away from every other program), and no two
// actions may share a key.
QString choiceProblem(const KeyChoices& choices);

// The choices in config.ini; an action whose value is missing or not understood keeps its
// default, and a set that choiceProblem refuses gives way to the defaults as a whole.
KeyChoices readChoices();
// Writes all four keys; 0 when written, else why not (platform::writeIniKey).
int writeChoices(const KeyChoices& choices);

}  // namespace platform::hot_key_settings
