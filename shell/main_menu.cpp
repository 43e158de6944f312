// The main window's menu bar: 捕获操作, 图片操作, 程序设置 and 帮助, each item wired to its
// handler, and the handlers that only open a window or save.
#include <QMenu>
#include <QMenuBar>

#include "capture/captures.h"
#include "capture/image_view.h"
#include "shell/main_window.h"

namespace shell {

namespace {

template <typename Handler>
QAction* addItem(QMenu* menu, const char* caption, Handler&& handler, bool enabled = true) {
    QAction* item = menu->addAction(QString::fromUtf8(caption));
    item->setEnabled(enabled);
    QObject::connect(item, &QAction::triggered, menu, std::forward<Handler>(handler));
    return item;
}

}  // namespace

void MainWindow::createMainMenu() {
    QMenuBar* bar = menuBar();

    QMenu* capture_menu = bar->addMenu(QStringLiteral("捕获操作"));
    addItem(capture_menu, "开始录象", [this] { callSupplied(operations_.StartRecording); });
    addItem(capture_menu, "播放录象", [this] { callSupplied(operations_.PlayRecording); });
    capture_menu->addSeparator();
    addItem(capture_menu, "全屏截图", [this] { captures_->OnMenuFullScreenCapture(); });
    addItem(capture_menu, "窗口截图", [this] { captures_->OnMenuWindowCapture(); });
    addItem(capture_menu, "选取截图", [this] { captures_->OnMenuRegionCapture(); });
    capture_menu->addSeparator();
    addItem(capture_menu, "退出程序", [this] { ExitProgram(); });

    QMenu* picture_menu = bar->addMenu(QStringLiteral("图片操作"));
    addItem(picture_menu, "图片处理", [this] { OnMenuImageProcessor(); });
    picture_menu->addSeparator();
    addItem(picture_menu, "保存图片", [this] { OnMenuSavePicture(); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    addItem(picture_menu, "清除图片", [this] { image_view_->OnMenuClearPicture(); });

    QMenu* settings_menu = bar->addMenu(QStringLiteral("程序设置"));
    addItem(settings_menu, "保存选项", [this] { OnMenuSaveOptions(); });
    settings_menu->addSeparator();
    addItem(settings_menu, "热键选项", [this] { OnMenuHotKeyOptions(); });
    settings_menu->addSeparator();
    addItem(
        settings_menu, "高级选项", [this] { OnMenuAdvancedOptions(); }, false);

    QMenu* help_menu = bar->addMenu(QStringLiteral("帮助"));
    addItem(help_menu, "关于", [this] { OnMenuAbout(); });
}

void MainWindow::OnMenuImageProcessor() {
    callSupplied(operations_.LoadImageEditorWindow);
}

void MainWindow::OnMenuAbout() {
    callSupplied(operations_.LoadAboutWindow);
}

void MainWindow::OnMenuSaveOptions() {
    callSupplied(operations_.LoadOptionsDialog);
}

// The options dialog on its hot-key page.
void MainWindow::OnMenuHotKeyOptions() {
    callSupplied(operations_.LoadHotKeyOptions);
}

// The item is disabled, so this never runs from the menu; it opens what 保存选项 opens.
void MainWindow::OnMenuAdvancedOptions() {
    OnMenuSaveOptions();
}

// Unlike the toolbar's button, the menu item does not look for a picture first.
void MainWindow::OnMenuSavePicture() {
    callSupplied(operations_.SaveMainCanvasAs);
}

}  // namespace shell
