// The assembled program: every menu item and button that opens a window of another module
// reaches it through the wiring.
#include "program/program_wiring.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "shell/main_window.h"
#include "support/fake_services.h"
#include "support/scripted_dialogs.h"
#include "support/test_folders.h"

namespace {

// folder, services and dialogs are declared before window, so the window is built with them
// already in place and is destroyed first.
class ProgramWiringTest : public ::testing::Test {
  protected:
    // Finds the top-level menu by its title, then the item by its caption, comparing both as UTF-8
    // text; it returns nullptr when either one is missing.
    QAction* menuItem(const char* menu_title, const char* caption) {
        for (QAction* menu : window.menuBar()->actions()) {
            if (menu->text() != QString::fromUtf8(menu_title) || !menu->menu()) continue;
            for (QAction* item : menu->menu()->actions())
                if (item->text() == QString::fromUtf8(caption)) return item;
        }
        return nullptr;
    }

    testing_support::ProgramFolder folder;
    testing_support::FakeServices services;
    testing_support::ScriptedDialogs dialogs;
    shell::MainWindow window;
};

// The wiring is installed before any trigger, and each row clears the recorded dialogs so that
// only the window opened by its own item is counted.
TEST_F(ProgramWiringTest, MenuItemsOpenTheirWindows) {
    program::wireMainWindow(window);
    struct Case {
        const char* menu;
        const char* item;
        const char* opens;
    };
    const Case cases[] = {
        {"程序设置", "保存选项", "OptionsDialog"},
        {"帮助", "关于", "AboutWindow"},
        {"图片操作", "图片处理", "ImageEditorWindow"},
    };
    for (const Case& c : cases) {
        dialogs.modal_dialogs.clear();
        QAction* item = menuItem(c.menu, c.item);
        ASSERT_NE(item, nullptr) << c.item;
        item->trigger();
        ASSERT_EQ(dialogs.modal_dialogs.size(), 1u) << c.item;
        EXPECT_EQ(dialogs.modal_dialogs[0], QString::fromUtf8(c.opens)) << c.item;
    }
}

TEST_F(ProgramWiringTest, SavePictureAsksInTheMainWindowsSaveDialog) {
    program::wireMainWindow(window);
    menuItem("图片操作", "保存图片")->trigger();
    ASSERT_EQ(dialogs.file_requests.size(), 1u);
    EXPECT_EQ(dialogs.file_requests[0].title, QStringLiteral("保存抓屏图片"));
    // The file request must name the main window as its owner, so the save dialog opens on top of
    // it.
    EXPECT_EQ(dialogs.file_requests[0].owner, &window);
}

}  // namespace
