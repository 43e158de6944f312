// The options dialog offscreen, driven through its controls, against a config.ini of its own.
#include "shell/options_dialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "shell/main_window.h"
#include "support/fake_services.h"
#include "support/full_disk.h"
#include "support/scripted_dialogs.h"
#include "support/test_folders.h"

namespace {

// What the save page shows.
struct SavePageState {
    // True when 单选框2 is checked, as stateOf reads it. folder_text is the text of 编辑框1, and bmp
    // means 单选框3 is checked.
    bool automatic;
    QString folder_text;
    bool bmp;
    bool white_box;
    // The defaulted == lets EXPECT_EQ compare whole page states, and the operator<< below prints a
    // state when they differ.
    bool operator==(const SavePageState&) const = default;
};

// gtest prints a failing state through this, for example "automatic '/p/' BMP white".
std::ostream& operator<<(std::ostream& out, const SavePageState& s) {
    return out << (s.automatic ? "automatic" : "manual") << " '" << s.folder_text.toStdString()
               << "' " << (s.bmp ? "BMP" : "JPEG") << (s.white_box ? " white" : " default");
}

class OptionsDialogTest : public ::testing::Test {
  protected:
    // The config.ini in the program folder, which the dialog reads when it opens and writes on
    // save, as the tests show.
    QString configPath() const { return program.filePath(QStringLiteral("config.ini")); }
    // Carries a trailing slash. This is the folder shown for manual mode and for an empty Path.
    QString defaultFolder() const { return program.path() + QStringLiteral("/截屏文件/"); }
    // ASSERT_TRUE only returns from this helper, so the calling test goes on after a failed open.
    void writeConfig(const QByteArray& text) {
        QFile file(configPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QByteArray configText() const {
        QFile file(configPath());
        // A missing file reads as "<no file>", so it can never equal any expected config text.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
    }

    // Finds a child by object name. A missing control is recorded as a failure naming it, and null
    // is returned.
    template <typename T>
    static T* control(QWidget& dialog, const char* name) {
        T* found = dialog.findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Reads the save page. 单选框1/2 are manual and automatic, 单选框3/4 are BMP and JPEG, 编辑框1 is the
    // folder box and 按钮1 the browse button.
    static SavePageState stateOf(shell::OptionsDialog& dialog) {
        auto* manual = control<QRadioButton>(dialog, "单选框1");
        auto* automatic = control<QRadioButton>(dialog, "单选框2");
        auto* bmp = control<QRadioButton>(dialog, "单选框3");
        auto* jpeg = control<QRadioButton>(dialog, "单选框4");
        auto* box = control<QLineEdit>(dialog, "编辑框1");
        // Exactly one of each pair, and the automatic controls enabled only in automatic mode.
        EXPECT_NE(manual->isChecked(), automatic->isChecked());
        EXPECT_NE(bmp->isChecked(), jpeg->isChecked());
        // The folder box, both format buttons and 按钮1 must be enabled exactly when automatic is
        // checked.
        for (QWidget* w :
             {static_cast<QWidget*>(box), static_cast<QWidget*>(bmp), static_cast<QWidget*>(jpeg),
              static_cast<QWidget*>(control<QPushButton>(dialog, "按钮1"))})
            EXPECT_EQ(w->isEnabled(), automatic->isChecked()) << w->objectName().toStdString();
        // White is set on the box itself; the default colour is the style's, whatever it is.
        const QPalette& palette = box->palette();
        // white_box also requires the Base brush to be set on the box's own palette. A style whose
        // default base happens to be white therefore still reads as not white.
        return {automatic->isChecked(), box->text(), bmp->isChecked(),
                palette.isBrushSet(QPalette::Active, QPalette::Base) &&
                    palette.color(QPalette::Active, QPalette::Base) == QColor(Qt::white)};
    }
    // click() runs a full press and release, so the dialog's clicked handlers run as they would
    // for a user.
    static void click(QWidget& dialog, const char* name) {
        control<QAbstractButton>(dialog, name)->click();
    }

    testing_support::ProgramFolder program;
    testing_support::FakeServices services;
    testing_support::ScriptedDialogs dialogs;
    // Declared last, so it is built after the folder, the services and the dialog script, and
    // destroyed before them.
    shell::MainWindow window;
};

TEST_F(OptionsDialogTest, TheFormWithItsThreePages) {
    shell::OptionsDialog dialog(&window);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("选项"));
    EXPECT_EQ(dialog.height(), 185);
    auto* tabs = control<QTabWidget>(dialog, "选择夹1");
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("保存选项"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("热键选项"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("高级选项"));
    // Opens on the first page, 保存选项.
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(control<QPushButton>(dialog, "按钮2")->text(), QStringLiteral("保 存"));
    EXPECT_EQ(control<QPushButton>(dialog, "按钮3")->text(), QStringLiteral("退 出"));
    for (const char* name : {"外形框1", "外形框2", "外形框3", "外形框4", "标签1", "标签2", "标签3",
                             "标签4", "标签5", "标签6", "标签7", "选择框2", "选择框3", "选择框4"})
        EXPECT_NE(dialog.findChild<QWidget*>(QString::fromUtf8(name)), nullptr) << name;

    auto* action = control<QComboBox>(dialog, "组合框1");
    auto* key = control<QComboBox>(dialog, "组合框2");
    ASSERT_EQ(action->count(), 4);
    EXPECT_EQ(action->itemText(2), QStringLiteral("选区截图"));
    // Letters A to Z take indexes 0 to 25, then F1 to F12 take 26 to 37, which gives 38 items.
    ASSERT_EQ(key->count(), 38);
    EXPECT_EQ(key->itemText(0), QStringLiteral("A"));
    EXPECT_EQ(key->itemText(26), QStringLiteral("F1"));
    EXPECT_EQ(key->itemText(37), QStringLiteral("F12"));
    // 选择框1 starts checked.
    EXPECT_TRUE(control<QCheckBox>(dialog, "选择框1")->isChecked());
}

TEST_F(OptionsDialogTest, OpensInTheStateConfigIniHolds) {
    const QString folder = defaultFolder();
    struct Row {
        const char* name;
        QByteArray config;  // empty: no file
        SavePageState state;
    } rows[] = {
        {"no file", {}, {false, folder, true, false}},
        {"manual ignores Path and Mode",
         "[Save]\nMethod=\nPath=/x/\nMode=jpg\n",
         {false, folder, true, false}},
        {"auto, empty Path", "[Save]\nMethod=auto\nPath=\nMode=jpg\n", {true, folder, false, true}},
        {"AUTO and BMP in capitals",
         "[save]\nMETHOD=AUTO\npath=/srv/pics\nmode=BMP\n",
         {true, QStringLiteral("/srv/pics"), true, true}},
        {"other modes mean JPEG",
         "[Save]\nMethod=Auto\nPath=/p/\nMode=png\n",
         {true, QStringLiteral("/p/"), false, true}},
        {"a trailing space is no auto",
         "[Save]\nMethod=\"auto \"\nPath=/p/\nMode=bmp\n",
         {false, folder, true, false}},
    };
    // The file is removed before each row so that no row inherits the previous config. Rows with
    // empty config text run with no file at all.
    for (const Row& row : rows) {
        QFile::remove(configPath());
        if (!row.config.isEmpty()) writeConfig(row.config);
        shell::OptionsDialog dialog(&window);
        // Section and key names and the values auto and bmp match in any case. A value with a
        // trailing space is not auto, jpg and png both give JPEG, and an empty Path shows the
        // default folder. Manual mode shows the default folder and BMP whatever Path and Mode
        // hold.
        EXPECT_EQ(stateOf(dialog), row.state) << row.name;
        if (!row.state.automatic) {
            // In manual mode savePathSetting reports no folder.
            EXPECT_TRUE(dialog.savePathSetting().isEmpty()) << row.name;
        }
    }
}

TEST_F(OptionsDialogTest, SaveWritesTheThreeKeysInOrderAndOnlySaveWrites) {
    {
        shell::OptionsDialog dialog(&window);
        // 按钮2 saves. With no file the form is manual, and the written file has an empty Method,
        // the default folder and Mode=jpg, even though the page showed BMP.
        click(dialog, "按钮2");
        EXPECT_EQ(configText(),
                  ("[Save]\nMethod=\nPath=" + defaultFolder() + "\nMode=jpg\n").toUtf8());
        // A successful save accepts the dialog.
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    {
        // Automatic at once: the default folder and the form's BMP.
        shell::OptionsDialog dialog(&window);
        // Switching to automatic straight away shows the default folder and BMP with a white box.
        click(dialog, "单选框2");
        EXPECT_EQ(stateOf(dialog), (SavePageState{true, defaultFolder(), true, true}));
        click(dialog, "按钮2");
        EXPECT_EQ(configText(),
                  ("[Save]\nMethod=auto\nPath=" + defaultFolder() + "\nMode=bmp\n").toUtf8());
    }
    // Kept so the next block can be checked to write nothing.
    const QByteArray saved = configText();
    {
        // Changes, then 退 出 or the close button: nothing is written.
        shell::OptionsDialog dialog(&window);
        click(dialog, "单选框4");
        control<QLineEdit>(dialog, "编辑框1")->setText(QStringLiteral("/elsewhere"));
        click(dialog, "单选框1");
        // 按钮3 rejects without writing. A second dialog that is changed and then closed writes
        // nothing either.
        click(dialog, "按钮3");
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        shell::OptionsDialog closed(&window);
        click(closed, "单选框1");
        closed.close();
    }
    EXPECT_EQ(configText(), saved);
    {
        // Manual saving forgets the folder and the format it was shown with.
        shell::OptionsDialog dialog(&window);
        // The typed folder is dropped in manual mode: the file gets the default folder and jpg.
        control<QLineEdit>(dialog, "编辑框1")->setText(QStringLiteral("/typed"));
        click(dialog, "单选框1");
        click(dialog, "按钮2");
        EXPECT_EQ(configText(),
                  ("[Save]\nMethod=\nPath=" + defaultFolder() + "\nMode=jpg\n").toUtf8());
    }
}

TEST_F(OptionsDialogTest, MethodButtonsKeepTheFolderAndFormatAndBrowseFillsTheBox) {
    writeConfig("[Save]\nMethod=auto\nPath=/p\nMode=jpg\n");
    shell::OptionsDialog dialog(&window);
    // BMP is picked while automatic. Switching to manual disables the controls but keeps /p and
    // BMP, and switching back shows them again with the white box.
    click(dialog, "单选框3");
    click(dialog, "单选框1");
    EXPECT_EQ(stateOf(dialog), (SavePageState{false, QStringLiteral("/p"), true, false}));
    click(dialog, "单选框2");
    EXPECT_EQ(stateOf(dialog), (SavePageState{true, QStringLiteral("/p"), true, true}));
    click(dialog, "单选框2");  // clicking the chosen button keeps it chosen
    EXPECT_TRUE(control<QRadioButton>(dialog, "单选框2")->isChecked());

    // The first browse returns a folder. The second is cancelled, given as nullopt.
    dialogs.folder_answers = {QStringLiteral("/home/me/图片"), std::nullopt};
    click(dialog, "按钮1");
    EXPECT_EQ(control<QLineEdit>(dialog, "编辑框1")->text(), QStringLiteral("/home/me/图片"));
    click(dialog, "按钮1");  // cancelled: the box is emptied
    EXPECT_EQ(control<QLineEdit>(dialog, "编辑框1")->text(), QString());
    click(dialog, "按钮2");
    // The emptied box is written as an empty Path, along with auto and bmp.
    EXPECT_EQ(configText(), QByteArray("[Save]\nMethod=auto\nPath=\nMode=bmp\n"));

    shell::OptionsDialog reopened(&window);
    // Reopened, the empty Path shows as the default folder.
    EXPECT_EQ(stateOf(reopened), (SavePageState{true, defaultFolder(), true, true}));
}

TEST_F(OptionsDialogTest, MenuAndToolbarOpenItModalOverTheMainWindow) {
    writeConfig("[Save]\nMethod=auto\nPath=/p/\nMode=bmp\n");
    QWidget* owner = nullptr;
    int page = -1;
    // One script for each of the three menu handlers. Each script records the parent and the page,
    // picks JPEG with 单选框4, saves, and returns the dialog's result as the modal run's result.
    for (int i = 0; i < 3; ++i) {
        dialogs.modal_scripts.push_back([&](QDialog& dialog) {
            owner = dialog.parentWidget();
            page = dialog.findChild<QTabWidget*>(QStringLiteral("选择夹1"))->currentIndex();
            dialog.findChild<QRadioButton*>(QStringLiteral("单选框4"))->click();
            dialog.findChild<QPushButton*>(QStringLiteral("按钮2"))->click();
            return dialog.result();
        });
    }
    // The save-options handler opens the dialog on page 0 with the main window as its parent. Its
    // save turns Mode=bmp into jpg and keeps Method and Path.
    shell::OnMenuSaveOptions(&window);
    EXPECT_EQ(owner, &window);
    EXPECT_EQ(page, 0);
    EXPECT_EQ(configText(), QByteArray("[Save]\nMethod=auto\nPath=/p/\nMode=jpg\n"));
    shell::OnMenuHotKeyOptions(&window);
    // The hot-key and advanced handlers use the two remaining scripts. modal_dialogs then shows
    // that all three opened an OptionsDialog.
    shell::OnMenuAdvancedOptions(&window);
    EXPECT_EQ(dialogs.modal_dialogs, (std::vector<QString>(3, QStringLiteral("OptionsDialog"))));
}

TEST_F(OptionsDialogTest, ASaveThatCannotBeWrittenSaysSo) {
    // Points the run directory at a folder that was never created, so config.ini cannot be written
    // there.
    platform::setRunDirectoryForTests(program.filePath(QStringLiteral("gone")));
    shell::OptionsDialog dialog(&window);
    click(dialog, "按钮2");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("选项没有保存")));
    // The reason in Chinese: the folder is not there.
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("（文件或文件夹不存在）")))
        << dialogs.messages[0].text.toStdString();
    // The refusal shows with the stop icon, and the dialog is no longer visible afterwards.
    EXPECT_EQ(dialogs.messages[0].flags, platform::kMbIconStop);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(OptionsDialogTest, AFullDiskOrAPipeKeepsConfigIniAsItWasAndSaysWhy) {
    // A full disk: the settings stay as they were, and the user hears of it.
    const QByteArray settings = "[Save]\nMethod=auto\nPath=/home/me/pictures/\nMode=bmp\n";
    writeConfig(settings);
    {
        shell::OptionsDialog dialog(&window);
        click(dialog, "单选框1");
        // The full-disk condition lasts only for the save click inside this block.
        const testing_support::FullDisk full;
        click(dialog, "按钮2");
    }
    // The old settings survive the failed write byte for byte, even though the form had been
    // switched to manual.
    EXPECT_EQ(configText(), settings);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("选项没有保存")));
    // (The stand-in for a full disk makes writes fail with EFBIG.)
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("（文件太大）")))
        << dialogs.messages[0].text.toStdString();

    // A named pipe is no settings file: the dialog opens at once in the manual state, and
    // saving says why it cannot write instead of replacing the pipe.
    dialogs.messages.clear();
    QFile::remove(configPath());
    // Puts a named pipe with mode 0600 where config.ini was.
    ASSERT_EQ(mkfifo(QFile::encodeName(configPath()).constData(), 0600), 0);
    shell::OptionsDialog dialog(&window);
    EXPECT_FALSE(stateOf(dialog).automatic);
    click(dialog, "单选框2");
    click(dialog, "按钮2");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("不是普通文件")));
    // The pipe is still in place and was not replaced by a regular file.
    EXPECT_FALSE(QFileInfo(configPath()).isFile());
}

}  // namespace
