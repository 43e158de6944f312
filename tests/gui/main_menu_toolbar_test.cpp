// The menu bar and the toolbar 工具条1: what they hold, and that every item and position
// reaches its operation, with the differences between the menu way and the toolbar way.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <map>

#include "shell/main_toolbar.h"
#include "support/capture_fixture.h"

namespace {

// Each supplied operation is replaced by a recorder that appends its name to called, so a test
// sees which module an action reached. The foreground window is set to 70 x 40 so that a window
// capture can be told apart by its size.
class MenuToolbarTest : public testing_support::CaptureFixture {
  protected:
    void SetUp() override {
        CaptureFixture::SetUp();
        shell::SuppliedOperations& ops = window->operations();
        ops.StartRecording = [this] { called.push_back("StartRecording"); };
        ops.PlayRecording = [this] { called.push_back("PlayRecording"); };
        ops.StopRecording = [this] { called.push_back("StopRecording"); };
        ops.SaveMainCanvasAs = [this] { called.push_back("SaveMainCanvasAs"); };
        ops.LoadImageEditorWindow = [this] { called.push_back("LoadImageEditorWindow"); };
        ops.LoadOptionsDialog = [this] { called.push_back("LoadOptionsDialog"); };
        ops.LoadHotKeyOptions = [this] { called.push_back("LoadHotKeyOptions"); };
        ops.LoadAboutWindow = [this] { called.push_back("LoadAboutWindow"); };
        screen.setForegroundWindowRect(QRect(5, 6, 70, 40));
    }

    // Looks up an item by menu title and caption, skipping menu-bar entries that have no submenu.
    // Returns nullptr when nothing matches.
    QAction* menuItem(const QString& menu_title, const QString& caption) const {
        for (QAction* menu : window->menuBar()->actions()) {
            if (menu->text() != menu_title || !menu->menu()) continue;
            for (QAction* item : menu->menu()->actions())
                if (item->text() == caption) return item;
        }
        return nullptr;
    }

    // What an action did: an operation of another module, or the capture or window effect.
    std::string effectOf(const std::function<void()>& act) {
        called.clear();
        dialogs.messages.clear();
        canvas().setPanelSize(2, 2);
        const int beeps_before = beeps;
        const std::size_t keys_before = hot_keys.registeredCount();
        act();
        // A capture that shows the main window again activates it, and every activation asks
        // a running recording to stop: not the action's own effect.
        std::erase(called, std::string("StopRecording"));
        std::string effect;
        if (!called.empty())
            effect = called.front();
        else if (overlay() && overlay()->isVisible())
            effect = "region selection";
        else if (beeps > beeps_before && canvas().size() == QSize(640, 400))
            effect = "full screen";
        else if (beeps > beeps_before && canvas().size() == QSize(70, 40))
            effect = "window";
        else if (!dialogs.messages.empty())
            effect = "message: " + dialogs.messages[0].text.toStdString();
        else if (keys_before > 0 && hot_keys.registeredCount() == 0)
            effect = "exit";
        // Any overlay is destroyed and events are settled so that the next action starts from the
        // same state.
        if (overlay()) window->captures()->destroyOverlay();
        settle();
        return effect;
    }

    std::vector<std::string> called;
};

TEST_F(MenuToolbarTest, TheMenuBarHoldsFourMenusWithTheirItemsInOrder) {
    std::vector<std::pair<QString, QStringList>> menus;
    for (QAction* menu : window->menuBar()->actions()) {
        QStringList items;
        // Separators are recorded as "-" so that their places are part of the comparison.
        for (QAction* item : menu->menu()->actions())
            items << (item->isSeparator() ? QStringLiteral("-") : item->text());
        menus.emplace_back(menu->text(), items);
    }
    const std::vector<std::pair<QString, QStringList>> expected = {
        {"捕获操作",
         {"开始录象", "播放录象", "-", "全屏截图", "窗口截图", "选取截图", "-", "退出程序"}},
        {"图片操作", {"图片处理", "-", "保存图片", "清除图片"}},
        {"程序设置", {"保存选项", "-", "热键选项", "-", "高级选项"}},
        {"帮助", {"关于"}},
    };
    EXPECT_EQ(menus, expected);
    for (QAction* menu : window->menuBar()->actions())
        for (QAction* item : menu->menu()->actions()) {
            // Only 高级选项 is disabled; every other item must be enabled.
            const bool greyed = item->text() == "高级选项";
            EXPECT_EQ(item->isEnabled(), !greyed) << item->text().toStdString();
        }
}

TEST_F(MenuToolbarTest, EveryMenuItemReachesItsOperation) {
    // The greyed 高级选项 opens what 保存选项 opens, should it ever be enabled.
    const std::vector<std::tuple<QString, QString, std::string>> items = {
        {"捕获操作", "开始录象", "StartRecording"},
        {"捕获操作", "播放录象", "PlayRecording"},
        {"捕获操作", "全屏截图", "full screen"},
        {"捕获操作", "窗口截图", "window"},
        {"捕获操作", "选取截图", "region selection"},
        {"图片操作", "图片处理", "LoadImageEditorWindow"},
        {"图片操作", "保存图片", "SaveMainCanvasAs"},  // no test for a picture first
        {"程序设置", "保存选项", "LoadOptionsDialog"},
        {"程序设置", "热键选项", "LoadHotKeyOptions"},
        {"帮助", "关于", "LoadAboutWindow"},
        {"捕获操作", "退出程序", "exit"},
    };
    for (const auto& [menu, caption, expected] : items) {
        QAction* item = menuItem(menu, caption);
        ASSERT_NE(item, nullptr) << caption.toStdString();
        EXPECT_EQ(effectOf([item] { item->trigger(); }), expected) << caption.toStdString();
    }
    // The disabled item is bypassed by calling its slot directly.
    EXPECT_EQ(effectOf([this] { window->OnMenuAdvancedOptions(); }), "LoadOptionsDialog");

    // A 3 x 3 canvas counts as a picture, so clearing asks first. The first message box is
    // answered with 1.
    canvas().setPanelSize(3, 3);
    dialogs.message_answers = {1};  // Cancel
    menuItem("图片操作", "清除图片")->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("确定要清除当前的图片吗？"));
}

TEST_F(MenuToolbarTest, TheToolbarHoldsSixteenPositionsWithCaptionsTooltipsAndPictures) {
    const QToolBar* toolbar = window->findChild<QToolBar*>(QStringLiteral("工具条1"));
    ASSERT_EQ(toolbar, window->toolbar());
    ASSERT_EQ(toolbar->actions().size(), shell::kToolbarPositionCount);
    const QStringList captions = {
        "开始录象", "播放录象", "-",        "全屏截图", "窗口截图", "自由截图", "-",    "保存图片",
        "清除图片", "-",        "图片处理", "-",        "选项",     "-",        "关于", "退出"};
    const QStringList tooltips = {"开始屏幕录象",
                                  "播放录象文件",
                                  "-",
                                  "全屏截图",
                                  "活动窗口截图",
                                  "指定范围截图",
                                  "-",
                                  "保存截屏图片",
                                  "清除截屏图片",
                                  "-",
                                  "打开图片处理器",
                                  "-",
                                  "选项",
                                  "-",
                                  "关于本程序",
                                  "退出本程序"};
    const QList<QIcon> images = shell::loadToolbarImages();
    // The image list holds 21 icons, and each position's spec.image indexes into it.
    ASSERT_EQ(images.size(), 21);
    for (int position = 0; position < shell::kToolbarPositionCount; ++position) {
        QAction* action = window->toolbarPosition(position);
        ASSERT_EQ(action, toolbar->actions()[position]);
        const auto& spec = shell::toolbarPositions()[static_cast<std::size_t>(position)];
        if (captions[position] == "-") {
            EXPECT_TRUE(action->isSeparator()) << position;
            continue;
        }
        EXPECT_EQ(action->text(), captions[position]);
        EXPECT_EQ(action->toolTip(), tooltips[position]);
        EXPECT_TRUE(action->isEnabled());
        EXPECT_FALSE(action->isCheckable());
        // The button shows its picture of the image list; a missing one leaves text alone.
        const QIcon& picture = images[spec.image];
        // An action has an icon exactly when its image is present. A present one must offer the 16
        // x 15 size and draw the same pixels.
        EXPECT_EQ(action->icon().isNull(), picture.isNull()) << position;
        if (!picture.isNull()) {
            EXPECT_TRUE(picture.availableSizes().contains(QSize(16, 15))) << position;
            EXPECT_EQ(action->icon().pixmap(16, 15).toImage(), picture.pixmap(16, 15).toImage());
        }
    }
    // All sixteen fit into the toolbar's width: none is pushed into an overflow menu.
    window->resize(800, window->height());
    QCoreApplication::processEvents();
    for (QAction* action : toolbar->actions()) {
        if (action->isSeparator()) continue;
        EXPECT_TRUE(toolbar->widgetForAction(action)->isVisible()) << action->text().toStdString();
    }
}

TEST_F(MenuToolbarTest, EveryToolbarPositionReachesItsOperation) {
    const std::map<int, std::string> expected = {
        {0, "StartRecording"},
        {3, "full screen"},
        {4, "window"},
        {5, "region selection"},
        {7, "message: 没找到需要保存的图片！"},  // with no picture
        {10, "LoadImageEditorWindow"},
        {12, "LoadOptionsDialog"},
        {14, "LoadAboutWindow"},
        {15, "exit"},
    };
    for (const auto& [position, effect] : expected)
        EXPECT_EQ(
            effectOf([&, position = position] { window->toolbarPosition(position)->trigger(); }),
            effect)
            << position;
    canvas().setPanelSize(3, 3);
    window->toolbarPosition(8)->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("确定要清除当前的图片吗？"));
    // Separators and positions that do not exist do nothing.
    for (int position : {2, 6, 9, 11, 13, -1, 16, 99})
        EXPECT_EQ(effectOf([&, position] { window->OnMainToolbarClick(position); }), "")
            << position;
}

TEST_F(MenuToolbarTest, ToolbarButtonsAreClickable) {
    auto* button =
        qobject_cast<QToolButton*>(window->toolbar()->widgetForAction(window->toolbarPosition(3)));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(effectOf([button] { button->click(); }), "full screen");
}

TEST_F(MenuToolbarTest, TheWindowButtonMinimisesCapturesAndComesBackNormal) {
    for (Qt::WindowStates before :
         {Qt::WindowStates(Qt::WindowNoState), Qt::WindowStates(Qt::WindowMaximized)}) {
        // The toolbar button minimises the window during the capture's wait, whether the window
        // started normal or maximised, and leaves it normal and visible afterwards.
        window->setWindowState(before);
        waits.clear();
        window->toolbarPosition(4)->trigger();
        ASSERT_EQ(waits.size(), 1u);
        EXPECT_TRUE(waits[0].window_state & Qt::WindowMinimized);
        EXPECT_EQ(canvas().size(), QSize(70, 40));
        EXPECT_EQ(window->windowState(), Qt::WindowNoState);
        EXPECT_TRUE(window->isVisible());
    }
    // The menu item leaves the window as it is.
    window->setWindowState(Qt::WindowMaximized);
    waits.clear();
    menuItem("捕获操作", "窗口截图")->trigger();
    ASSERT_EQ(waits.size(), 1u);
    // The menu item does not minimise, and a maximised window stays maximised.
    EXPECT_FALSE(waits[0].window_state & Qt::WindowMinimized);
    EXPECT_EQ(window->windowState(), Qt::WindowMaximized);
}

TEST_F(MenuToolbarTest, TheSaveButtonRefusesOnlyWhenThereIsNoPicture) {
    struct Case {
        QSize canvas;
        bool refused;
    };
    // These cases show the refusal comes only when neither side exceeds 2: 2 x 2 and 1 x 2 are
    // refused, while 1 x 100 and 100 x 2 are accepted.
    for (const Case& c : {Case{{2, 2}, true}, Case{{1, 2}, true}, Case{{1, 100}, false},
                          Case{{100, 2}, false}, Case{{640, 400}, false}}) {
        called.clear();
        dialogs.messages.clear();
        canvas().setPanelSize(c.canvas.width(), c.canvas.height());
        window->toolbarPosition(7)->trigger();
        if (c.refused) {
            ASSERT_EQ(dialogs.messages.size(), 1u);
            EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("没找到需要保存的图片！"));
            EXPECT_EQ(dialogs.messages[0].flags, 64);
            EXPECT_TRUE(called.empty());
        } else {
            EXPECT_TRUE(dialogs.messages.empty());
            EXPECT_EQ(called, std::vector<std::string>{"SaveMainCanvasAs"});
        }
    }
}

TEST_F(MenuToolbarTest, ThePlayButtonOpensTheChosenRecordingFromTheRecordingsFolder) {
    // Cancelled: nothing happens.
    dialogs.file_answers = {std::nullopt};
    window->toolbarPosition(1)->trigger();
    ASSERT_EQ(dialogs.file_requests.size(), 1u);
    const platform::FileDialogRequest& request = dialogs.file_requests[0];
    EXPECT_EQ(request.kind, platform::FileDialogRequest::Kind::Open);
    EXPECT_EQ(request.title, QString());
    EXPECT_EQ(request.file_name, QString());
    EXPECT_EQ(request.filter, QStringLiteral("录象文件(*.exe)|*.exe"));
    EXPECT_EQ(request.default_extension, QStringLiteral("exe"));
    EXPECT_EQ(request.initial_folder, program.filePath(QStringLiteral("录象文件")));
    EXPECT_TRUE(called.empty());

    // A recording is an executable that plays itself: it is started.
    QTemporaryDir folder;
    const QString recording = folder.filePath(QStringLiteral("演示.exe"));
    const QString marker = folder.filePath(QStringLiteral("played"));
    QFile script(recording);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script touches a marker file, so its existence proves the chosen file was run.
    script.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    dialogs.file_answers = {recording};
    window->toolbarPosition(1)->trigger();
    // Polls for up to 200 x 25 ms, about 5 s, because the process runs on its own.
    for (int i = 0; i < 200 && !QFile::exists(marker); ++i) QThread::msleep(25);
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_TRUE(called.empty());  // the button does not go through the menu's operation
}

// The stop key is held only while a recording runs: the rest of the time F5 stays with the
// other programs (a browser's reload).
TEST_F(MenuToolbarTest, TheStopKeyIsHeldOnlyWhileARecordingRuns) {
    // F5 is free before any recording. Setting recording on registers it, a press then reaches
    // StopRecording without a beep, and setting recording off frees F5 again while F10 stays held.
    EXPECT_FALSE(hot_keys.isRegistered(platform::kVkF5));
    window->hotKeyBindings().setRecording(true);
    press(platform::kVkF5);
    EXPECT_EQ(called, std::vector<std::string>{"StopRecording"});
    EXPECT_EQ(beeps, 0);
    window->hotKeyBindings().setRecording(false);
    EXPECT_FALSE(hot_keys.isRegistered(platform::kVkF5));
    EXPECT_TRUE(hot_keys.isRegistered(platform::kVkF10));
}

}  // namespace
