// The keys of the windows, pressed as a user presses them: in the editor Ctrl+O opens,
// Ctrl+S saves as, Ctrl+C copies, Ctrl+Z undoes, Ctrl+Y and Ctrl+Shift+Z redo; in the main window Ctrl+S
// saves the picture; in 选项 Enter presses 保 存.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QTest>

#include "shell/options_dialog.h"
#include "support/editor_fixture.h"

namespace {

using testing_support::EditorFixture;

void showActive(QWidget& window) {
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 5000));
}

class KeyboardShortcutsTest : public EditorFixture {};

TEST_F(KeyboardShortcutsTest, EditorKeysOpenSaveUndoAndRedo) {
    const QImage picture = testing_support::colourfulPicture(40, 30);
    auto editor = openEditor(picture);
    showActive(*editor);
    QImage negative = picture.convertToFormat(QImage::Format_RGB32);
    negative.invertPixels();

    // Nothing to undo yet: Ctrl+Z changes nothing.
    QTest::keyClick(editor.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(shown(*editor), picture.convertToFormat(QImage::Format_RGB32));

    editor->OnEditorToolbarClick(imageproc::kNegativeButton);
    ASSERT_EQ(shown(*editor), negative);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool negative_after;
    } presses[] = {
        {Qt::Key_Z, Qt::ControlModifier, false},
        {Qt::Key_Y, Qt::ControlModifier, true},
        {Qt::Key_Z, Qt::ControlModifier, false},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, true},
    };
    for (const auto& press : presses) {
        QTest::keyClick(editor.get(), press.key, press.modifiers);
        EXPECT_EQ(shown(*editor) == negative, press.negative_after)
            << QKeySequence(press.key | press.modifiers).toString().toStdString();
    }

    // Ctrl+C copies the picture as it is now (the negative).
    QTest::keyClick(editor.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), negative);

    QTest::keyClick(editor.get(), Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(editor.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(dialogs.file_requests.size(), 2u);
    EXPECT_EQ(dialogs.file_requests[0].kind, platform::FileDialogRequest::Kind::Open);
    EXPECT_EQ(dialogs.file_requests[1].kind, platform::FileDialogRequest::Kind::Save);
}

TEST_F(KeyboardShortcutsTest, CtrlSInTheMainWindowSavesThePicture) {
    int saves = 0;
    window.operations().SaveMainCanvasAs = [&saves] { ++saves; };
    showActive(window);
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saves, 1);
}

TEST_F(KeyboardShortcutsTest, EnterInTheOptionsDialogSaves) {
    const QString config = program.filePath(QStringLiteral("config.ini"));
    QFile::remove(config);
    shell::OptionsDialog dialog(&window);
    showActive(dialog);
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_TRUE(QFile::exists(config));
    EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
