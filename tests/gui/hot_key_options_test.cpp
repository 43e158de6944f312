// The hot-key page of the options dialog with the main window that holds the keys: what it
// shows, what 保 存 writes and puts into force at once, and what it refuses.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>

#include "shell/options_dialog.h"
#include "support/capture_fixture.h"

namespace {

// Modifier mask for Ctrl+Alt, the OR of the two platform modifier bits, used both to press keys
// and to ask whether such a combination is registered.
constexpr unsigned kCtrlAlt = platform::kModControl | platform::kModAlt;

// What the page's controls show for the action chosen in 组合框1.
struct Shown {
    // The three fields are the modifier boxes in the order setKey takes them, and key is the text
    // of the key combo box. The defaulted == compares all four members, so one EXPECT_EQ checks a
    // whole reading of the page.
    bool shift, ctrl, alt;
    QString key;
    bool operator==(const Shown&) const = default;
};
// Lets gtest print a failing Shown readably: {false, true, true, "A"} prints as "Ctrl+Alt+A", and
// an all-false reading prints only the key, such as "F10".
std::ostream& operator<<(std::ostream& out, const Shown& s) {
    return out << (s.shift ? "Shift+" : "") << (s.ctrl ? "Ctrl+" : "") << (s.alt ? "Alt+" : "")
               << s.key.toStdString();
}

// Drives the options dialog through its controls, found by object name, and checks the results
// through the fixture's config folder (program), its fake hot-key table (hot_keys) and its
// recorded message boxes (dialogs).
class HotKeyOptionsTest : public testing_support::CaptureFixture {
  protected:
    template <typename T>
    static T* control(QWidget& dialog, const char* name) {
        // findChild searches all descendants by object name. EXPECT is used rather than ASSERT
        // because gtest's ASSERT macros return early and can only be used in functions returning
        // void; a missing control is reported with its name.
        T* found = dialog.findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static void chooseAction(QWidget& dialog, int action) {
        // Choosing an action makes the page show that action's stored key. The first test relies
        // on this to read back edits made earlier to other actions.
        control<QComboBox>(dialog, "组合框1")->setCurrentIndex(action);
    }
    // Sets the chosen action's key as a user would: the three boxes, then the key.
    static void setKey(QWidget& dialog, bool shift, bool ctrl, bool alt, const QString& key) {
        control<QCheckBox>(dialog, "选择框2")->setChecked(shift);
        control<QCheckBox>(dialog, "选择框4")->setChecked(ctrl);
        control<QCheckBox>(dialog, "选择框3")->setChecked(alt);
        auto* keys = control<QComboBox>(dialog, "组合框2");
        // findText gives -1 for a key name that is not in the list, and setCurrentIndex(-1) leaves
        // the combo with no selection.
        keys->setCurrentIndex(keys->findText(key));
    }
    // Ctrl is read from 选择框4 and Alt from 选择框3, the same boxes setKey writes, so the reading
    // matches the order of Shown's fields.
    static Shown shown(QWidget& dialog) {
        return {control<QCheckBox>(dialog, "选择框2")->isChecked(),
                control<QCheckBox>(dialog, "选择框4")->isChecked(),
                control<QCheckBox>(dialog, "选择框3")->isChecked(),
                control<QComboBox>(dialog, "组合框2")->currentText()};
    }
    static void save(QWidget& dialog) { control<QPushButton>(dialog, "按钮2")->click(); }
    // A missing config.ini reads as "<no file>". The tests compare against this marker to prove
    // that nothing was written.
    QByteArray configText() const {
        QFile file(program.filePath(QStringLiteral("config.ini")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
    }
    // The canvas is shrunk to 2 x 2 first, so a 640 x 400 canvas afterwards can only come from a
    // full-screen capture caused by this press. The press must also be handled by a registered
    // key.
    bool fullScreenCaptureBy(unsigned virtual_key, unsigned modifiers) {
        canvas().setPanelSize(2, 2);
        return hot_keys.press(virtual_key, modifiers) && canvas().size() == QSize(640, 400);
    }
};

TEST_F(HotKeyOptionsTest, ThePageShowsEachActionsKeyAndKeepsEveryChangeUntilSave) {
    shell::OptionsDialog dialog(window.get());
    // Defaults by action index: 0 full screen (F10), 1 window (F11), 2 region (F12) and 3 stop
    // recording (F5), the same order as the [HotKeys] lines written by a save.
    const Shown defaults[] = {{false, false, false, "F10"},
                              {false, false, false, "F11"},
                              {false, false, false, "F12"},
                              {false, false, false, "F5"}};
    for (int action = 0; action < 4; ++action) {
        chooseAction(dialog, action);
        EXPECT_EQ(shown(dialog), defaults[action]) << action;
    }
    // Edits to actions 0 and 2 are held per action. Action 1, left alone in between, still shows
    // its default, and switching back shows each edit again.
    chooseAction(dialog, 0);
    setKey(dialog, false, true, true, "A");
    chooseAction(dialog, 2);
    setKey(dialog, true, false, false, "F3");
    chooseAction(dialog, 1);
    EXPECT_EQ(shown(dialog), defaults[1]);
    chooseAction(dialog, 0);
    EXPECT_EQ(shown(dialog), (Shown{false, true, true, "A"}));
    chooseAction(dialog, 2);
    EXPECT_EQ(shown(dialog), (Shown{true, false, false, "F3"}));
    // Nothing is written or changed before 保 存; 退 出 forgets it all.
    control<QPushButton>(dialog, "按钮3")->click();
    EXPECT_EQ(configText(), QByteArray("<no file>"));
    // After 退 出, the old full-screen key is still held and the edited Ctrl+Alt+A was never
    // registered.
    EXPECT_TRUE(hot_keys.isRegistered(platform::kVkF10));
    EXPECT_FALSE(hot_keys.isRegistered('A', kCtrlAlt));
}

TEST_F(HotKeyOptionsTest, SaveWritesTheSectionAndTheNewKeyWorksAtOnceAndTheOldIsFree) {
    {
        // The dialog is scoped so that it is destroyed before the file and the keys are checked.
        shell::OptionsDialog dialog(window.get());
        // With no action chosen, the combo starts on action 0, so this rebinds the full-screen
        // capture.
        setKey(dialog, false, true, true, "A");
        save(dialog);
        EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_TRUE(dialogs.messages.empty());
    // A save writes the whole file. The [Save] section holds its current values, with Path set to
    // the program's 截屏文件/ folder, and only FullScreen differs from the defaults.
    EXPECT_EQ(configText().toStdString(),
              (QByteArray("[Save]\nMethod=\nPath=") +
               program.filePath(QStringLiteral("截屏文件/")).toUtf8() +
               "\nMode=jpg\n[HotKeys]\nFullScreen=Ctrl+Alt+A\n"
               "WindowCapture=F11\nRegionCapture=F12\nStopRecording=F5\n")
                  .toStdString());
    EXPECT_FALSE(hot_keys.isRegistered(platform::kVkF10));
    EXPECT_TRUE(fullScreenCaptureBy('A', kCtrlAlt));
    // Modifiers must match: a bare A does not fire the Ctrl+Alt+A binding.
    EXPECT_FALSE(fullScreenCaptureBy('A', 0));

    // The next opening shows the choice, and a new main window (a restart) holds it.
    {
        shell::OptionsDialog again(window.get());
        EXPECT_EQ(shown(again), (Shown{false, true, true, "A"}));
    }
    // Destroying the main window releases every key. The new window then reads its keys from
    // config.ini, so the saved binding survives a restart.
    window.reset();
    EXPECT_EQ(hot_keys.registeredCount(), 0u);
    window = std::make_unique<shell::MainWindow>();
    EXPECT_TRUE(hot_keys.isRegistered('A', kCtrlAlt));
    EXPECT_FALSE(hot_keys.isRegistered(platform::kVkF10));
}

TEST_F(HotKeyOptionsTest, TwoActionsMaySwapTheirKeys) {
    shell::OptionsDialog dialog(window.get());
    // The keys are checked as a set: action 0 takes F11 while action 1 still holds it, and this
    // passes once action 1 takes F10 before the save.
    setKey(dialog, false, false, false, "F11");
    chooseAction(dialog, 1);
    setKey(dialog, false, false, false, "F10");
    save(dialog);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(fullScreenCaptureBy(platform::kVkF11, 0));
    EXPECT_FALSE(fullScreenCaptureBy(platform::kVkF10, 0));
}

// A choice that cannot be used keeps the dialog open on the hot-key page, writes nothing,
// leaves the keys in force as they were, and says which key and why.
TEST_F(HotKeyOptionsTest, AKeyThatCannotBeUsedIsNamedAndNothingChanges) {
    // The fake table marks Ctrl+Alt+Q as taken by some other program, so registering it fails.
    hot_keys.holdElsewhere('Q', kCtrlAlt);
    // One refused case per row. Shift is always unchecked, and named is a substring the message
    // must contain.
    struct Row {
        const char* what;
        int action;
        bool ctrl, alt;
        const char* key;
        const char* named;  // a part of the message
    } rows[] = {
        {"held by another program", 0, true, true, "Q", "Ctrl+Alt+Q（全屏截图）"},
        {"a letter alone", 2, false, false, "B", "“选区截图”的热键 B"},
        {"the key of another action", 3, false, false, "F11", "“窗口截图”和“终止录象”"},
    };
    for (const Row& row : rows) {
        dialogs.messages.clear();
        // Each row uses a fresh dialog and a cleared message list, so the count and the checks
        // below belong to that row alone.
        shell::OptionsDialog dialog(window.get());
        dialog.show();
        // The dialog starts on page 0, so finding it on page 1 afterwards proves that the refusal
        // switched to the hot-key page.
        control<QTabWidget>(dialog, "选择夹1")->setCurrentIndex(0);
        chooseAction(dialog, row.action);
        setKey(dialog, false, row.ctrl, row.alt, QString::fromLatin1(row.key));
        save(dialog);
        ASSERT_EQ(dialogs.messages.size(), 1u) << row.what;
        EXPECT_TRUE(dialogs.messages[0].text.contains(QString::fromUtf8(row.named)))
            << row.what << ": " << dialogs.messages[0].text.toStdString();
        EXPECT_EQ(dialogs.messages[0].flags, platform::kMbIconStop) << row.what;
        EXPECT_TRUE(dialog.isVisible()) << row.what;
        EXPECT_EQ(control<QTabWidget>(dialog, "选择夹1")->currentIndex(), 1) << row.what;
        EXPECT_EQ(configText(), QByteArray("<no file>")) << row.what;
        // The old bindings stay in force: F10 still captures, F11 and F12 are held, and F5 stays
        // free because it is held only while recording.
        EXPECT_TRUE(fullScreenCaptureBy(platform::kVkF10, 0)) << row.what;
        for (unsigned vk : {platform::kVkF11, platform::kVkF12})
            EXPECT_TRUE(hot_keys.isRegistered(vk)) << row.what;
        EXPECT_FALSE(hot_keys.isRegistered(platform::kVkF5)) << row.what;
    }
}

// A key that another program took before the start was reported then; saving other options
// must still work.
TEST_F(HotKeyOptionsTest, AKeyLostAtTheStartDoesNotStopTheSavingOfOtherOptions) {
    // The window is destroyed first so that F12 is taken before the new window registers its keys.
    window.reset();
    hot_keys.holdElsewhere(platform::kVkF12);
    window = std::make_unique<shell::MainWindow>();
    // The startup report appears only once events are processed, so it is delivered after
    // construction rather than during it.
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("F12（选区截图）")));
    dialogs.messages.clear();
    shell::OptionsDialog dialog(window.get());
    save(dialog);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_FALSE(dialog.isVisible());
    // With no change on the page, saving writes no HotKeys text at all, so the lost F12 does not
    // block the save or get written.
    EXPECT_FALSE(configText().contains("HotKeys"));
}

TEST_F(HotKeyOptionsTest, TheMenuItemOpensTheDialogOnItsHotKeyPage) {
    int page = -1;
    // The script runs in place of the modal loop, records the page shown and returns 0 as the
    // dialog's result.
    dialogs.modal_scripts.push_back([&](QDialog& dialog) {
        page = dialog.findChild<QTabWidget*>(QStringLiteral("选择夹1"))->currentIndex();
        return 0;
    });
    shell::OnMenuHotKeyOptions(window.get());
    EXPECT_EQ(page, 1);
}

}  // namespace
