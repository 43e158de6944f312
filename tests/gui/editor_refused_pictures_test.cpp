// The image editor refuses, with its not-a-picture message, a file it cannot show whole: a
// BMP shorter than its header says, and one larger than any canvas can hold (a sparse file).
// Nothing else changes.
#include <QFile>
#include <QTemporaryDir>

#include "platform/bmp.h"
#include "support/editor_fixture.h"

namespace {

class EditorRefusedPicturesTest : public testing_support::EditorFixture {};

TEST_F(EditorRefusedPicturesTest, ATruncatedOrTooLargeBmpIsRefusedAndNothingChanges) {
    QTemporaryDir folder;
    // 154 bytes that claim a 3000 x 2000 picture.
    const QString truncated = folder.filePath(QStringLiteral("truncated.bmp"));
    {
        platform::Bytes header = platform::bmp::blankSnapshot(1, 1);
        platform::writeLe32(&header[18], 3000);
        platform::writeLe32(&header[22], 2000);
        header.resize(154, 0x55);
        QFile file(truncated);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(header.data()), 154);
    }
    // A whole 1 x 16,777,216 BMP, all but its header a hole in the file: one row more than a
    // canvas can show.
    const QString too_high = folder.filePath(QStringLiteral("too-high.bmp"));
    {
        const std::int32_t rows = QWIDGETSIZE_MAX + 1;
        platform::Bytes header(platform::bmp::kHeaderSize);
        platform::bmp::writeHeader(header.data(), 1, rows);
        QFile file(too_high);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(header.data()),
                   static_cast<qint64>(header.size()));
        ASSERT_TRUE(file.resize(static_cast<qint64>(platform::bmp::fileSize(1, rows))));
    }

    auto editor = openEditor(testing_support::colourfulPicture(45, 31));
    editor->OnEditorToolbarClick(imageproc::kNegativeButton);
    const QImage before = shown(*editor);
    const imageproc::UndoState undo_before = editor->undoState();
    for (const QString& path : {truncated, too_high}) {
        SCOPED_TRACE(path.toStdString());
        dialogs.messages.clear();
        dialogs.file_answers.push_back(path);
        editor->OnEditorToolbarClick(imageproc::kOpenButton);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].flags, platform::kMbIconStop);
        EXPECT_EQ(dialogs.messages[0].text,
                  QStringLiteral("无法打开“%1”：它不是能读取的图片文件。").arg(path));
        EXPECT_EQ(editor->canvas().size(), QSize(45, 31));
        EXPECT_EQ(shown(*editor), before);
        EXPECT_EQ(editor->undoState().UndoImage, undo_before.UndoImage);
        EXPECT_EQ(editor->undoState().RedoImage, undo_before.RedoImage);
        EXPECT_TRUE(undoEnabled(*editor));
    }
}

}  // namespace
