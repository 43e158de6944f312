// The hot keys' text form in config.ini, the rules a set of choices must keep, and reading a
// section written by hand.
#include "platform/hot_key_settings.h"

#include <gtest/gtest.h>

#include <QFile>

#include "platform/hot_keys.h"
#include "support/test_folders.h"

namespace {

namespace keys = platform::hot_key_settings;
using keys::KeyChoice;

// Modifier bits are ORed into a KeyChoice's first field; 0 there means the key is pressed alone,
// as in the plain F-key rows.
constexpr unsigned kShift = platform::kModShift;
constexpr unsigned kCtrl = platform::kModControl;
constexpr unsigned kAlt = platform::kModAlt;
// Other function keys are offsets from F1: kF1 + 11 is F12 and kF1 + 4 is F5, matching the texts
// the rows pair them with.
constexpr unsigned kF1 = platform::kVkF1;

// Each row must hold both ways, so parseKeyText has to read back exactly what keyText writes; the
// three-modifier row fixes the written order as Ctrl, Alt, Shift.
TEST(HotKeySettings, TextFormBothWays) {
    struct Row {
        KeyChoice choice;
        const char* text;
    } rows[] = {
        {{0, platform::kVkF10}, "F10"},
        {{0, kF1}, "F1"},
        {{0, kF1 + 11}, "F12"},
        {{kCtrl | kAlt, 'A'}, "Ctrl+Alt+A"},
        {{kShift | kCtrl | kAlt, 'Z'}, "Ctrl+Alt+Shift+Z"},
        {{kShift, kF1 + 4}, "Shift+F5"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(keys::keyText(row.choice), QString::fromLatin1(row.text)) << row.text;
        EXPECT_EQ(keys::parseKeyText(QString::fromLatin1(row.text)), row.choice) << row.text;
    }
}

// Any order, letter case and spaces around the parts are accepted; an empty part, a repeated or
// unknown modifier, F keys outside F1 to F12, a leading zero, a digit, two letters or a non-ASCII
// letter give nullopt.
TEST(HotKeySettings, ReadingTakesAnyOrderAndCaseAndRefusesTheRest) {
    const std::pair<const char*, std::optional<KeyChoice>> rows[] = {
        {"alt+CTRL+a", KeyChoice{kCtrl | kAlt, 'A'}},
        {" Shift + f7 ", KeyChoice{kShift, kF1 + 6}},
        {"f12", KeyChoice{0, kF1 + 11}},
        {"", std::nullopt},
        {"Ctrl+", std::nullopt},
        {"Ctrl+Ctrl+A", std::nullopt},
        {"Win+A", std::nullopt},
        {"F13", std::nullopt},  // not offered by the page
        {"F0", std::nullopt},
        {"F01", std::nullopt},
        {"1", std::nullopt},
        {"AB", std::nullopt},
        {"Ctrl+Ä", std::nullopt},
    };
    for (const auto& [text, expected] : rows)
        EXPECT_EQ(keys::parseKeyText(QString::fromUtf8(text)), expected) << text;
}

TEST(HotKeySettings, ALetterNeedsCtrlOrAltAndNoTwoActionsShareAKey) {
    keys::KeyChoices choices = keys::defaultChoices();
    // The defaults themselves must raise no problem, so each row below changes just one action of
    // a valid set.
    EXPECT_TRUE(keys::choiceProblem(choices).isEmpty());
    struct Row {
        int action;
        KeyChoice choice;
        const char* problem;  // empty: none
    } rows[] = {
        {0, {kCtrl, 'A'}, ""},
        {0, {kAlt, 'A'}, ""},
        {0, {0, 'A'}, "“全屏截图”的热键 A 不能用：字母键须与 Ctrl 或 Alt 一起按。"},
        {0, {kShift, 'A'}, "“全屏截图”的热键 Shift+A 不能用：字母键须与 Ctrl 或 Alt 一起按。"},
        {3, {0, platform::kVkF12}, "“选区截图”和“终止录象”不能用同一个热键 F12。"},
        {3, {kShift, platform::kVkF12}, ""},
    };
    // In the F12 row, action 3 collides with action 2, whose default is F12 per the section test's
    // expected set; Shift+F12 is a different key and passes.
    for (const Row& row : rows) {
        // A fresh copy per row keeps one row's change from reaching the next.
        keys::KeyChoices changed = choices;
        changed[row.action] = row.choice;
        EXPECT_EQ(keys::choiceProblem(changed), QString::fromUtf8(row.problem)) << row.problem;
    }
}

TEST(HotKeySettings, TheSectionWrittenAndReadBack) {
    // readChoices reads the config.ini in the folder program provides, so the writes below go to
    // that file.
    testing_support::ProgramFolder program;
    EXPECT_EQ(keys::readChoices(), keys::defaultChoices());  // no file

    keys::KeyChoices chosen = keys::defaultChoices();
    chosen[keys::kFullScreen] = {kCtrl | kAlt, 'A'};
    chosen[keys::kStopRecording] = {kShift, kF1 + 8};
    ASSERT_EQ(keys::writeChoices(chosen), 0);
    EXPECT_EQ(keys::readChoices(), chosen);

    // Written by hand: a value not understood keeps its action's default; a set that breaks
    // the rules gives way to the defaults as a whole.
    const std::pair<const char*, keys::KeyChoices> rows[] = {
        {"[HotKeys]\nFullScreen=Ctrl+Alt+X\nWindowCapture=Hyper+Q\n",
         {KeyChoice{kCtrl | kAlt, 'X'}, KeyChoice{0, platform::kVkF11},
          KeyChoice{0, platform::kVkF12}, KeyChoice{0, platform::kVkF5}}},
        {"[HotKeys]\nFullScreen=F11\n", keys::defaultChoices()},
        {"[HotKeys]\nRegionCapture=Q\n", keys::defaultChoices()},
        {"[Save]\nFullScreen=F1\n", keys::defaultChoices()},
    };
    // Hyper+Q is not understood, so only WindowCapture falls back to F11; FullScreen=F11 clashes
    // with WindowCapture's F11 and the whole set reverts; RegionCapture=Q also ends at the
    // defaults; keys under [Save] are ignored.
    for (const auto& [text, expected] : rows) {
        QFile file(program.filePath(QStringLiteral("config.ini")));
        // Truncate makes each row's text the whole file, with nothing left over from a longer
        // earlier row.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        EXPECT_EQ(keys::readChoices(), expected) << text;
    }
}

}  // namespace
