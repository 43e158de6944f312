// The program's own pictures are read without making Qt load every image-format plugin of the
// machine; Qt's usual way of reading the same picture does load them, which shows that the
// check below would notice.
#include "platform/own_pictures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QMenuBar>
#include <QToolBar>

namespace {

// True when a library whose path ends with `name` is mapped into this process.
bool libraryLoaded(const QByteArray& name) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return false;
    return maps.readAll().contains("/imageformats/" + name);
}

TEST(OwnPicturesTest, OwnPicturesAndTheBarsArrowsLeaveTheOtherFormatPluginsUnloaded) {
    const QString plugin_dir = QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/imageformats/";
    if (!QFile::exists(plugin_dir + "libqtiff.so"))
        GTEST_SKIP() << "no TIFF image plugin on this machine to be loaded needlessly";
    ASSERT_FALSE(libraryLoaded("libqtiff.so"));

    const QPixmap picture = platform::ownPixmap(QStringLiteral(":/toolbar/00.png"));
    EXPECT_EQ(picture.size(), QSize(16, 15));
    EXPECT_EQ(platform::ownIcon(QStringLiteral(":/icons/recording.png")).availableSizes(),
              QList<QSize>{QSize(16, 16)});
    EXPECT_TRUE(platform::ownPixmap(QStringLiteral(":/no/such.png")).isNull());
    {
        QApplication::setStyle(new platform::QuickPictureStyle);
        QMenuBar menu_bar;
        QToolBar toolbar;
        EXPECT_FALSE(QApplication::style()
                         ->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton)
                         .isNull());
    }
    EXPECT_FALSE(libraryLoaded("libqtiff.so"));

    // Qt's own way reads the same picture, and loads them all.
    EXPECT_FALSE(QPixmap(QStringLiteral(":/toolbar/00.png")).isNull());
    EXPECT_TRUE(libraryLoaded("libqtiff.so"));
}

}  // namespace
