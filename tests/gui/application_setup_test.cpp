// The application as the program prepares it: Qt's own dialogs and menus speak Chinese, a
// message box without a title shows the product's name, and windows show the program's icon.
#include "program/application_setup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <csignal>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>
#include <QTimer>
#include <memory>

#include "platform/dialogs.h"

namespace {

class ApplicationSetupTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        program::prepareApplication(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    }
};

QString labelText(const QWidget& dialog, const char* name) {
    const auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("(no label %1)").arg(QLatin1String(name));
}

TEST_F(ApplicationSetupTest, QtsFileDialogAndEditMenuSpeakChinese) {
    // The program's file dialogs are Qt's own widgets, never the desktop's.
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    EXPECT_EQ(labelText(dialog, "lookInLabel"), QStringLiteral("查找范围："));
    EXPECT_EQ(labelText(dialog, "fileTypeLabel"), QStringLiteral("文件类型："));
    // An open dialog without a title of its own (播放录象) is titled by Qt.
    EXPECT_EQ(QFileDialog().windowTitle(), QStringLiteral("打开"));
    // The question before a file is replaced.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog",
                                          "%1 already exists.\nDo you want to replace it?"),
              QStringLiteral("%1 已存在。\n您想要替换它吗？"));

    // The kinds of entries in the file list.
    EXPECT_EQ(QFileIconProvider().type(QFileInfo(QDir::tempPath())), QStringLiteral("文件夹"));
    EXPECT_TRUE(QMimeDatabase()
                    .mimeTypeForName(QStringLiteral("image/bmp"))
                    .comment()
                    .contains(QStringLiteral("图像")));

    QLineEdit box;
    const std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
    QStringList items;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator()) items << action->text();
    EXPECT_TRUE(items.filter(QStringLiteral("复制")).size() == 1) << items.join(u',').toStdString();
    EXPECT_TRUE(items.filter(QStringLiteral("Copy")).isEmpty()) << items.join(u',').toStdString();
}

TEST_F(ApplicationSetupTest, AMessageBoxWithoutTitleShowsTheProductsName) {
    QString shown_title;
    QStringList buttons;
    // The real seam's box, closed by its first button as soon as it shows.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown_title = box->windowTitle();
        for (QAbstractButton* button : box->buttons()) buttons << button->text();
        box->buttons().first()->click();
    });
    EXPECT_EQ(platform::dialogs().messageBox(nullptr, QStringLiteral("没有需要处理的图片"),
                                             platform::kMbIconInformation, QString()),
              0);
    EXPECT_EQ(shown_title, QStringLiteral("青禾影匠"));
    EXPECT_EQ(buttons, QStringList{QStringLiteral("确定")});
}

TEST_F(ApplicationSetupTest, WindowsWithoutAnIconOfTheirOwnShowTheProgramsIcon) {
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_TRUE(icon.availableSizes().contains(QSize(16, 16)));
    EXPECT_TRUE(icon.availableSizes().contains(QSize(32, 32)));
    EXPECT_EQ(icon.pixmap(32, 32).toImage(),
              QImage(QStringLiteral(":/icons/qinghe.png"))
                  .convertToFormat(icon.pixmap(32, 32).toImage().format()));
    const QWidget window;
    EXPECT_EQ(window.windowIcon().cacheKey(), icon.cacheKey());
}

// Nothing in the program's folder decides which code Qt loads: plugins come from Qt's own
// folder only, and the qt.conf Qt reads is the one the program carries, which names Qt's own
// paths (a qt.conf beside the program would otherwise be read, and the folder searched).
TEST(ProcessSetup, QtLoadsPluginsFromItsOwnFolderOnly) {
    const QStringList before = QCoreApplication::libraryPaths();
    const auto previous_handler = std::signal(SIGXFSZ, SIG_DFL);
    program::prepareProcess();
    const QStringList after = QCoreApplication::libraryPaths();
    const auto ignored = std::signal(SIGXFSZ, previous_handler);
    QCoreApplication::setLibraryPaths(before);
    EXPECT_EQ(ignored, SIG_IGN);
    const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath);
    EXPECT_EQ(after, QStringList{plugins});
    EXPECT_FALSE(plugins.startsWith(QCoreApplication::applicationDirPath())) << plugins.toStdString();
    QFile carried(QStringLiteral(":/qt/etc/qt.conf"));
    ASSERT_TRUE(carried.open(QIODevice::ReadOnly));
    EXPECT_TRUE(carried.readAll().contains("Plugins=")) << "every path named";
}

}  // namespace
