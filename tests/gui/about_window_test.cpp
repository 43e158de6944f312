/*
 * Tests the about window offscreen: its title, client size and picture sizes, that only a left
 * press on the usage note hides it, that the note is dark writing on pale yellow, and that its
 * last line and tool tip follow the program home in force when the window is built. The last test
 * drives the about menu through ScriptedDialogs, whose script sees the modal dialog, records its
 * parent and rejects it.
 */
#include "shell/about_window.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "support/scripted_dialogs.h"

namespace {

TEST(AboutWindow, ClientIs295HighAndOnlyTheNoteClosesIt) {
    shell::AboutWindow window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("关于"));
    EXPECT_EQ(window.height(), 295);
    EXPECT_EQ(window.width(), 305);
    EXPECT_EQ(window.namePicture()->pixmap().size(), QSize(83, 296));
    EXPECT_EQ(window.usageNote()->pixmap().size(), QSize(209, 277));
    window.show();
    // A left click on the name picture and a right click on the note leave the window shown; only
    // a bare left press on the note hides it, so the note reacts on the press, before any release.
    QTest::mouseClick(window.namePicture(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(window.isVisible());
    QTest::mouseClick(window.usageNote(), Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_TRUE(window.isVisible());
    QTest::mousePress(window.usageNote(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(window.isVisible());
}

TEST(AboutWindow, PicturesShowTextOnPaleYellow) {
    const QImage note =
        shell::aboutUsageNote(shell::aboutHomeLine(platform::HomeKind::Portable)).toImage();
    EXPECT_EQ(note.pixelColor(0, 0), QColor(255, 255, 200));
    int ink = 0;
    for (int y = 0; y < note.height(); ++y)
        for (int x = 0; x < note.width(); ++x) ink += qGray(note.pixel(x, y)) < 128;
    EXPECT_GT(ink, 500);  // the note is written, not blank
}

// The note's last line says which home is in use, below the usage and inside the note; its tool
// tip names the folders.
TEST(AboutWindow, TheNoteSaysWhichHomeIsInUse) {
    const QImage portable =
        shell::aboutUsageNote(shell::aboutHomeLine(platform::HomeKind::Portable)).toImage();
    const QImage installed =
        shell::aboutUsageNote(shell::aboutHomeLine(platform::HomeKind::Installed)).toImage();
    QRect differing;
    for (int y = 0; y < portable.height(); ++y)
        for (int x = 0; x < portable.width(); ++x)
            if (portable.pixel(x, y) != installed.pixel(x, y)) differing |= QRect(x, y, 1, 1);
    ASSERT_FALSE(differing.isEmpty());
    EXPECT_GE(differing.top(), 240);  // below the last line of the usage
    EXPECT_LE(differing.bottom(), 276);

    const platform::ProgramHome home{platform::HomeKind::Installed,
                                     QStringLiteral("/h/.config/qinghe"),
                                     QStringLiteral("/h/Pictures"), QStringLiteral("/h/Videos")};
    platform::setProgramHomeForTests(&home);
    shell::AboutWindow window;
    // The home is cleared before anything is read from the window, so the note's picture and tool
    // tip must already be fixed when the window is built.
    platform::setProgramHomeForTests(nullptr);
    EXPECT_EQ(window.usageNote()->pixmap().toImage(), installed);
    for (const char* folder : {"/h/.config/qinghe/config.ini", "/h/Pictures", "/h/Videos"})
        EXPECT_TRUE(window.usageNote()->toolTip().contains(QString::fromUtf8(folder))) << folder;
}

TEST(AboutWindow, MenuLoadsItModallyWithoutOwner) {
    testing_support::ScriptedDialogs dialogs;
    // Starts as a non-null dummy so that the final null check proves the script ran and saw no
    // parent.
    QWidget* seen_parent = reinterpret_cast<QWidget*>(1);
    dialogs.modal_scripts.push_back([&](QDialog& dialog) {
        seen_parent = dialog.parentWidget();
        return QDialog::Rejected;
    });
    shell::OnMenuAbout();
    ASSERT_EQ(dialogs.modal_dialogs.size(), 1u);
    EXPECT_EQ(dialogs.modal_dialogs[0], QStringLiteral("AboutWindow"));
    EXPECT_EQ(seen_parent, nullptr);
}

}  // namespace
