// The image editor and files, offscreen: opening BMP, JPEG and GIF files through the scripted
// open dialog (and refusing what is no picture), undo across an opened file, and saving the
// editor's canvas through the main window's save dialog.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "support/editor_fixture.h"

namespace {

class EditorFilesTest : public testing_support::EditorFixture {
  protected:
    const QImage picture = testing_support::colourfulPicture(45, 31);
};

TEST_F(EditorFilesTest, OpensBmpJpegAndGifFilesAndRefusesWhatIsNoPicture) {
    QTemporaryDir folder;
    const QImage file_picture = testing_support::colourfulPicture(37, 23);
    const QString bmp = folder.filePath(QStringLiteral("图.bmp"));
    const QString jpg = folder.filePath(QStringLiteral("p.jpg"));
    const QString gif = folder.filePath(QStringLiteral("p.gif"));
    ASSERT_TRUE(file_picture.save(bmp, "BMP"));
    ASSERT_TRUE(file_picture.save(jpg, "JPEG"));
    // Qt writes no GIF: GraphicsMagick makes one from the BMP.
    ASSERT_EQ(QProcess::execute(QStringLiteral("gm"), {QStringLiteral("convert"), bmp, gif}), 0);

    auto editor = openEditor(picture);
    editor->OnEditorToolbarClick(imageproc::kNegativeButton);  // Edited: 撤消 on, 重做 off
    for (const QString& path : {bmp, jpg, gif}) {
        dialogs.file_answers.push_back(path);
        editor->OnEditorToolbarClick(imageproc::kOpenButton);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_EQ(shown(*editor), QImage(path).convertToFormat(QImage::Format_RGB32))
            << path.toStdString();
        EXPECT_EQ(editor->undoState().UndoImage,
                  platform::Bytes(bytes.begin(), bytes.end()));  // the file as it is
        EXPECT_TRUE(undoEnabled(*editor));                       // opening keeps the undo state
        EXPECT_FALSE(redoEnabled(*editor));
    }
    const platform::FileDialogRequest& request = dialogs.file_requests.at(0);
    EXPECT_EQ(request.kind, platform::FileDialogRequest::Kind::Open);
    EXPECT_EQ(request.owner, editor.get());
    EXPECT_EQ(request.title, QStringLiteral("保存抓屏图片"));
    EXPECT_EQ(request.file_name, QStringLiteral("未命名"));
    EXPECT_EQ(request.filter, QStringLiteral("图象文件(*.bmp,*.jpg,*.gif)|*.bmp;*.jpg;*.gif"));
    EXPECT_TRUE(request.default_extension.isEmpty());
    EXPECT_TRUE(request.initial_folder.isEmpty());
    EXPECT_TRUE(dialogs.messages.empty());

    // A file that is no picture, or none at all: said so, and nothing changes.
    const QString text = folder.filePath(QStringLiteral("notes.jpg"));
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a picture");
    notes.close();
    const QImage before = shown(*editor);
    const platform::Bytes undo_before = editor->undoState().UndoImage;
    for (const QString& path : {text, folder.filePath(QStringLiteral("missing.bmp")), QString()}) {
        dialogs.messages.clear();
        dialogs.file_answers.push_back(path);
        editor->OnEditorToolbarClick(imageproc::kOpenButton);
        ASSERT_EQ(dialogs.messages.size(), 1u) << path.toStdString();
        EXPECT_EQ(dialogs.messages[0].flags, platform::kMbIconStop);
        EXPECT_TRUE(dialogs.messages[0].text.contains(path));
        EXPECT_EQ(shown(*editor), before);
        EXPECT_EQ(editor->undoState().UndoImage, undo_before);
    }
    // A cancelled dialog changes nothing and says nothing.
    dialogs.messages.clear();
    editor->OnEditorToolbarClick(imageproc::kOpenButton);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(shown(*editor), before);
}

TEST_F(EditorFilesTest, UndoAndRedoAcrossAnOpenedFileShowWholePictures) {
    QTemporaryDir folder;
    const QImage opened = testing_support::colourfulPicture(20, 50).mirrored(true, false);
    const QString path = folder.filePath(QStringLiteral("tall.bmp"));
    ASSERT_TRUE(opened.save(path, "BMP"));

    auto editor = openEditor(picture);  // 45 x 31
    editor->OnEditorToolbarClick(imageproc::kNegativeButton);
    const QImage edited = shown(*editor);
    dialogs.file_answers.push_back(path);
    editor->OnEditorToolbarClick(imageproc::kOpenButton);
    EXPECT_EQ(editor->canvas().size(), QSize(20, 50));

    // 撤消 draws the opened file's picture; 重做 brings back the edit made before the opening,
    // each on a canvas of its own size rather than pasted into the other picture.
    editor->OnEditorToolbarClick(imageproc::kUndoButton);
    EXPECT_EQ(shown(*editor), opened.convertToFormat(QImage::Format_RGB32));
    editor->OnEditorToolbarClick(imageproc::kRedoButton);
    EXPECT_EQ(shown(*editor), edited);
    EXPECT_EQ(editor->canvas().size(), QSize(45, 31));
}

TEST_F(EditorFilesTest, SaveAsWritesTheEditorsCanvasThroughTheMainWindowsDialog) {
    auto editor = openEditor(picture);
    editor->OnEditorToolbarClick(imageproc::kNegativeButton);
    const imageproc::UndoState undo_before = editor->undoState();
    const QString target = program.filePath(QStringLiteral("截屏文件/edited.bmp"));
    dialogs.file_answers.push_back(target);
    editor->OnEditorToolbarClick(imageproc::kSaveAsButton);
    ASSERT_EQ(dialogs.file_requests.size(), 1u);
    // The main window's dialog, shown over the editor so that it stays in front of it.
    EXPECT_EQ(dialogs.file_requests[0].owner, editor.get());
    EXPECT_EQ(dialogs.file_requests[0].title, QStringLiteral("保存抓屏图片"));
    EXPECT_EQ(dialogs.file_requests[0].initial_folder,
              program.filePath(QStringLiteral("截屏文件")));
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    EXPECT_EQ(platform::Bytes(bytes.begin(), bytes.end()), editor->canvas().bmpSnapshot());
    EXPECT_EQ(editor->undoState().UndoImage, undo_before.UndoImage);
    EXPECT_TRUE(undoEnabled(*editor));
    EXPECT_FALSE(redoEnabled(*editor));
    // The main window's picture is not what was saved.
    EXPECT_NE(main_canvas.bmpSnapshot(), editor->canvas().bmpSnapshot());
}

}  // namespace
