/*
 * Turns hot-key choices into their config.ini text and back, checks a set of choices, and reads or
 * writes the whole set. keyText and parseKeyText share one modifier table, so text written by one
 * reads back through the other. readChoices starts from the defaults, lays each parsed value over
 * them, and falls back to all defaults when choiceProblem objects. writeChoices writes the actions
 * in order.
 */
#include "platform/hot_key_settings.h"

#include "platform/hot_keys.h"
#include "platform/ini_file.h"
#include "platform/save_settings.h"

namespace platform::hot_key_settings {

namespace {

struct ModifierName {
    unsigned flag;
    const char* name;
};
// The order keyText writes them in.
constexpr ModifierName kModifierNames[] = {
    {kModControl, "Ctrl"}, {kModAlt, "Alt"}, {kModShift, "Shift"}};

bool isLetter(unsigned vk) {
    return vk >= 'A' && vk <= 'Z';
}
bool isFunctionKey(unsigned vk) {
    // Twelve keys upward from kVkF1, which gives F1..F12.
    return vk >= kVkF1 && vk < kVkF1 + 12;
}

}  // namespace

KeyChoices defaultChoices() {
    return {KeyChoice{0, kVkF10}, KeyChoice{0, kVkF11}, KeyChoice{0, kVkF12}, KeyChoice{0, kVkF5}};
}

QString iniKey(int action) {
    static const char* const names[kActionCount] = {"FullScreen", "WindowCapture", "RegionCapture",
                                                    "StopRecording"};
    return QString::fromLatin1(names[action]);
}

QString actionCaption(int action) {
    static const char* const captions[kActionCount] = {"全屏截图", "窗口截图", "选区截图",
                                                       "终止录象"};
    return QString::fromUtf8(captions[action]);
}

QString keyText(const KeyChoice& choice) {
    QString text;
    for (const ModifierName& m : kModifierNames)
        if (choice.modifiers & m.flag) text += QLatin1String(m.name) + QLatin1Char('+');
    // A key that is neither a letter nor F1..F12 is written as "?". parseKeyText rejects that
    // text, so readChoices keeps the default for that action.
    if (isLetter(choice.virtual_key))
        text += QChar(char16_t(choice.virtual_key));
    else if (isFunctionKey(choice.virtual_key))
        text += QStringLiteral("F%1").arg(choice.virtual_key - kVkF1 + 1);
    else
        text += QStringLiteral("?");
    return text;
}

std::optional<KeyChoice> parseKeyText(const QString& text) {
    QStringList parts = text.split(QLatin1Char('+'));
    for (QString& part : parts) part = part.trimmed();
    // The last piece is the key and the rest are modifiers. "ctrl + alt+a" gives Ctrl|Alt and key
    // "a". An empty text gives one empty key and fails below.
    const QString key = parts.takeLast();
    KeyChoice choice;
    for (const QString& part : parts) {
        unsigned flag = 0;
        for (const ModifierName& m : kModifierNames)
            if (part.compare(QLatin1String(m.name), Qt::CaseInsensitive) == 0) flag = m.flag;
        // An unknown or repeated modifier, as in "Ctrl+Ctrl+A", refuses the whole text.
        if (flag == 0 || (choice.modifiers & flag)) return std::nullopt;
        choice.modifiers |= flag;
    }
    const QString upper = key.toUpper();
    if (upper.size() == 1 && upper[0] >= QLatin1Char('A') && upper[0] <= QLatin1Char('Z')) {
        choice.virtual_key = upper[0].unicode();
        return choice;
    }
    if (upper.size() >= 2 && upper.size() <= 3 && upper[0] == QLatin1Char('F')) {
        bool ok = false;
        const int number = upper.mid(1).toInt(&ok);
        // Refuses a leading zero, so "F05" fails while "F5" and "F12" pass.
        if (ok && number >= 1 && number <= 12 && upper[1] != QLatin1Char('0')) {
            choice.virtual_key = kVkF1 + unsigned(number - 1);
            return choice;
        }
    }
    return std::nullopt;
}

QString choiceProblem(const KeyChoices& choices) {
    for (int a = 0; a < kActionCount; ++a) {
        const KeyChoice& choice = choices[a];
        // Each action is checked on its own, then against every earlier action, so the first
        // problem in action order is the one reported. For example, F5 for both full screen and
        // stop recording names those two.
        if (isLetter(choice.virtual_key) && !(choice.modifiers & (kModControl | kModAlt)))
            return QStringLiteral("“%1”的热键 %2 不能用：字母键须与 Ctrl 或 Alt 一起按。")
                .arg(actionCaption(a), keyText(choice));
        for (int b = 0; b < a; ++b)
            if (choices[b] == choice)
                return QStringLiteral("“%1”和“%2”不能用同一个热键 %3。")
                    .arg(actionCaption(b), actionCaption(a), keyText(choice));
    }
    return {};
}

KeyChoices readChoices() {
    KeyChoices choices = defaultChoices();
    const QString path = save_settings::configFilePath();
    for (int a = 0; a < kActionCount; ++a)
        if (const auto parsed = parseKeyText(readIniKey(path, kSection, iniKey(a))))
            choices[a] = *parsed;
    // Only a hand-edited file gets here: the options dialog saves no such set.
    if (!choiceProblem(choices).isEmpty()) return defaultChoices();
    return choices;
}

int writeChoices(const KeyChoices& choices) {
    const QString path = save_settings::configFilePath();
    for (int a = 0; a < kActionCount; ++a)
        if (const int error = writeIniKey(path, kSection, iniKey(a), keyText(choices[a])))
            return error;
    return 0;
}

}  // namespace platform::hot_key_settings
