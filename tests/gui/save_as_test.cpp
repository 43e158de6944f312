// Saving as, offscreen: the main window's save dialog (scripted), the ten formats by the
// name's extension, the temporary file, and a save that writes nothing saying so.
#include "capture/save_as.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "capture/image_view.h"
#include "shell/main_window.h"
#include "support/fake_services.h"
#include "support/file_bytes.h"
#include "support/full_disk.h"
#include "support/picture_decoders.h"
#include "support/scripted_dialogs.h"
#include "support/test_folders.h"

namespace {

using testing_support::bytesOf;
using testing_support::readFile;

// Each test gets its own program folder, fake services, scripted dialogs and main window. Members
// are built in declaration order, so window exists before canvas binds to its main canvas, and
// picture is ready before the constructor body puts it on that canvas.
class SaveAsTest : public ::testing::Test {
  protected:
    SaveAsTest() {
        canvas.setImage(picture);
        // Removes a temp.bmp that an earlier test may have left, so checks on it see only what
        // this test writes.
        QFile::remove(temporaryBmp());
    }

    QString temporaryBmp() const { return temporary_folder + QStringLiteral("temp.bmp"); }
    QString picturesFolder() const { return program.path() + QStringLiteral("/截屏文件"); }
    QString target(const QString& name) const { return picturesFolder() + QLatin1Char('/') + name; }
    QStringList savedFiles() const { return QDir(picturesFolder()).entryList(QDir::Files); }
    // Saves the main canvas as if the user typed name into the dialog.
    void saveAs(const QString& name) {
        // The answer is queued before the call; the scripted dialog returns it as the chosen name.
        // A call with nothing queued gets a cancelled dialog.
        dialogs.file_answers.push_back(target(name));
        capture::OnMenuSavePicture(&window, canvas);
    }

    const QString temporary_folder = testing_support::isolatedTemporaryFolder();
    testing_support::ProgramFolder program;
    testing_support::FakeServices services;
    testing_support::ScriptedDialogs dialogs;
    shell::MainWindow window;
    platform::Canvas& canvas = *window.imageView()->mainCanvas();
    const QImage picture = testing_support::colourfulPicture(45, 31);
};

TEST_F(SaveAsTest, AsksInTheMainWindowsDialogAlsoForTheEditorsCanvas) {
    // No answer is queued here, so this first request is the cancelled one.
    capture::OnMenuSavePicture(&window, canvas);  // cancelled
    ASSERT_EQ(dialogs.file_requests.size(), 1u);
    const platform::FileDialogRequest& request = dialogs.file_requests[0];
    EXPECT_EQ(request.kind, platform::FileDialogRequest::Kind::Save);
    EXPECT_EQ(request.owner, &window);
    EXPECT_EQ(request.title, QStringLiteral("保存抓屏图片"));
    EXPECT_EQ(request.file_name, QStringLiteral("未命名"));
    EXPECT_EQ(request.default_extension, QStringLiteral("*.bmp"));
    EXPECT_EQ(request.initial_folder, picturesFolder());
    // The filter holds description and pattern pairs separated by "|"; only its first two pairs
    // are checked.
    EXPECT_TRUE(request.filter.startsWith(QStringLiteral("BMP文件(*.bmp)|*.bmp|JPEG文件(*.jpg)|")));
    // A cancelled dialog writes nothing, not even the temporary file.
    EXPECT_TRUE(savedFiles().isEmpty());
    EXPECT_FALSE(QFile::exists(temporaryBmp()));
    EXPECT_TRUE(dialogs.messages.empty());

    // A window the main window owns (the image editor) saves its own canvas, in the main
    // window's dialog shown over that window.
    QDialog editor(&window);
    platform::Canvas editor_canvas(&editor);
    const QImage edited = testing_support::colourfulPicture(12, 9).mirrored(true, false);
    editor_canvas.setImage(edited);
    dialogs.file_answers.push_back(target(QStringLiteral("edited.png")));
    // The owner passed in is the editor, and the request records that owner; title and folder stay
    // those of the main window's dialog.
    capture::SaveCanvasAs(&editor, editor_canvas);
    ASSERT_EQ(dialogs.file_requests.size(), 2u);
    EXPECT_EQ(dialogs.file_requests[1].owner, &editor);
    EXPECT_EQ(dialogs.file_requests[1].title, QStringLiteral("保存抓屏图片"));
    EXPECT_EQ(dialogs.file_requests[1].initial_folder, picturesFolder());
    const auto decoded =
        testing_support::decodeWithGraphicsMagick(target(QStringLiteral("edited.png")));
    // Both sides are compared as RGB32, so only the pixel colours of the mirrored picture count,
    // not the canvas image's format.
    EXPECT_EQ(decoded.image, edited.convertToFormat(QImage::Format_RGB32));
}

TEST_F(SaveAsTest, EveryExtensionOfTheTableWritesItsFormat) {
    struct Row {
        const char* name;
        const char* format;  // as GraphicsMagick finds it in the bytes
    } rows[] = {
        {"p.bmp", "BMP"},   {"p.jpg", "JPEG"}, {"p.tiff", "TIFF"}, {"p.png", "PNG"},
        {"p.ppm", "PPM"},   {"p.pgm", "PGM"},  {"p.pbm", "PBM"},   {"p.pcx", "PCX"},
        {"p.pics", "PICT"}, {"p.sgi", "SGI"},  {"a.b.png", "PNG"}, {"图 片.sgi", "SGI"},
    };
    // Only PNG and SGI are compared pixel for pixel, against this RGB32 copy made once. JPEG, PGM
    // and PBM change pixels by their nature; the other formats are checked for format and size
    // only. "a.b.png" shows that only the last dot counts, and "图 片.sgi" shows that a space and
    // Chinese characters in the name still save.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    for (const Row& row : rows) {
        const QString name = QString::fromUtf8(row.name);
        saveAs(name);
        const auto decoded = testing_support::decodeWithGraphicsMagick(target(name));
        EXPECT_EQ(decoded.format, QString::fromLatin1(row.format)) << row.name;
        EXPECT_EQ(decoded.image.size(), picture.size()) << row.name;
        if (decoded.format == QStringLiteral("PNG") || decoded.format == QStringLiteral("SGI")) {
            EXPECT_EQ(decoded.image, rgb) << row.name;
        }
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(SaveAsTest, BmpIsTheSnapshotAndLeavesTheTemporaryFileAlone) {
    saveAs(QStringLiteral("first.png"));
    // A PNG is converted from the temporary BMP, so after the save that file holds the canvas's
    // BMP snapshot byte for byte.
    const QByteArray snapshot = bytesOf(canvas.bmpSnapshot());
    EXPECT_EQ(readFile(temporaryBmp()), snapshot);  // the source of the conversion

    canvas.setImage(testing_support::colourfulPicture(8, 3));
    // A .bmp name writes the snapshot straight to the target. The temporary file still holds the
    // first picture's bytes, which differ because the canvas changed.
    saveAs(QStringLiteral("second.bmp"));
    EXPECT_EQ(readFile(target(QStringLiteral("second.bmp"))), bytesOf(canvas.bmpSnapshot()));
    EXPECT_EQ(readFile(temporaryBmp()), snapshot);  // untouched
}

TEST_F(SaveAsTest, NamesOutsideTheTableWriteNothingAndSaySo) {
    // Extensions must match the table exactly and in case: "JPG", "jpeg" and "tif" are refused
    // like a name with no extension.
    const QString rows[] = {
        QStringLiteral("p.JPG"),
        QStringLiteral("p.jpeg"),
        QStringLiteral("p.tif"),
        QStringLiteral("noextension"),
    };
    for (const QString& name : rows) {
        dialogs.messages.clear();
        saveAs(name);
        EXPECT_FALSE(QFile::exists(target(name))) << name.toStdString();
        ASSERT_EQ(dialogs.messages.size(), 1u) << name.toStdString();
        EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("图片没有保存")));
        EXPECT_TRUE(dialogs.messages[0].text.contains(target(name)));
        EXPECT_EQ(dialogs.messages[0].flags, platform::kMbIconStop);
    }
    // A "." in a folder's name is not an extension of the file.
    QDir().mkdir(target(QStringLiteral("my.png")));
    saveAs(QStringLiteral("my.png/picture"));
    EXPECT_FALSE(QFile::exists(target(QStringLiteral("my.png/picture"))));
    // Two messages, because messages was cleared only inside the loop: one is left from its last
    // row and one comes from this save.
    EXPECT_EQ(dialogs.messages.size(), 2u);
    // As the rules have it, the temporary file was written all the same.
    EXPECT_EQ(readFile(temporaryBmp()), bytesOf(canvas.bmpSnapshot()));
    // entryList with QDir::Files leaves out the "my.png" folder, so an empty list means none of
    // the refused names left a file.
    EXPECT_EQ(savedFiles(), QStringList());
}

TEST_F(SaveAsTest, AFailedWriteOrConversionSaysSo) {
    struct Row {
        QString name;
        QSize canvas;
    } rows[] = {
        {QStringLiteral("no/such/folder/p.bmp"), {45, 31}},
        {QStringLiteral("no/such/folder/p.png"), {45, 31}},
        {QStringLiteral("empty.jpg"), {0, 0}},  // a picture of no pixels cannot be converted
    };
    for (const Row& row : rows) {
        dialogs.messages.clear();
        // Sets the canvas to the row's size; a 0 x 0 canvas gives a picture with no pixels.
        canvas.setPanelSize(row.canvas.width(), row.canvas.height());
        saveAs(row.name);
        EXPECT_FALSE(QFile::exists(target(row.name))) << row.name.toStdString();
        ASSERT_EQ(dialogs.messages.size(), 1u) << row.name.toStdString();
        EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("图片没有保存")));
    }
    // None of the failed saves leaves a partial file in the pictures folder.
    EXPECT_EQ(savedFiles(), QStringList());
}

TEST_F(SaveAsTest, OnAFullDiskTheOldPictureStaysAndTheUserIsTold) {
    saveAs(QStringLiteral("kept.png"));
    const QByteArray old_png = readFile(target(QStringLiteral("kept.png")));
    ASSERT_FALSE(old_png.isEmpty());
    canvas.setImage(picture.mirrored(true, false));
    dialogs.messages.clear();
    {
        // Writes fail only while full is alive; it is destroyed at the closing brace, before the
        // file is read back.
        const testing_support::FullDisk full;
        saveAs(QStringLiteral("kept.png"));
    }
    // The earlier bytes survive, so the failed save did not truncate or replace kept.png before
    // its new content was complete.
    EXPECT_EQ(readFile(target(QStringLiteral("kept.png"))), old_png);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("图片没有保存")));
    // QDir::Hidden is included so that a hidden leftover from the failed write would also show up;
    // only kept.png may be there.
    EXPECT_EQ(QDir(picturesFolder()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("kept.png")});
}

TEST_F(SaveAsTest, ATemporaryFolderReplacedBySomebodyElseIsNotWrittenInto) {
    saveAs(QStringLiteral("first.png"));
    // The returned folder ends in a separator, which the concatenations with "temp.bmp" and the
    // chopped(1) below rely on.
    const QString folder = platform::temporaryFolder();
    ASSERT_FALSE(folder.isEmpty());
    // The folder goes away and comes back open to others, with "temp.bmp" a link to a file
    // of another user; then it is replaced by a link to a private folder.
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("victim"));
    ASSERT_TRUE(QFile(victim).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // The folder is recreated with read and search bits for others, and temp.bmp in it becomes a
    // link to a file the save must not touch.
    ASSERT_TRUE(QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                         QFile::ReadOther | QFile::ExeOther));
    ASSERT_TRUE(QFile::link(victim, folder + QStringLiteral("temp.bmp")));

    saveAs(QStringLiteral("second.png"));
    // The victim is still empty, so the save did not write through the link, and the link itself
    // is left in place.
    EXPECT_EQ(readFile(victim), QByteArray());
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("temp.bmp")).isSymLink());
    const QString fresh = platform::temporaryFolder();
    EXPECT_NE(fresh, folder);
    // The save moved to a new temporary folder and wrote the snapshot there, and the picture was
    // still saved.
    EXPECT_EQ(readFile(fresh + QStringLiteral("temp.bmp")), bytesOf(canvas.bmpSnapshot()));
    EXPECT_TRUE(QFileInfo::exists(target(QStringLiteral("second.png"))));

    ASSERT_TRUE(QDir(fresh).removeRecursively());
    // chopped(1) drops the trailing separator, so the link takes the folder's own path and points
    // to a folder of other files.
    ASSERT_TRUE(QFile::link(elsewhere.path(), fresh.chopped(1)));
    saveAs(QStringLiteral("third.png"));
    EXPECT_FALSE(QFileInfo::exists(elsewhere.filePath(QStringLiteral("temp.bmp"))));
    // Nothing is written through the linked folder; another new folder is chosen instead.
    EXPECT_NE(platform::temporaryFolder(), fresh);
    // Neither switch of temporary folder is reported to the user.
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(SaveAsTest, ToolbarButtonRefusesAnEmptyCanvasTheMenuItemDoesNot) {
    // A 2 x 2 canvas is refused by the button before any dialog opens.
    canvas.setPanelSize(2, 2);
    capture::OnSavePictureButton(&window, canvas);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("没找到需要保存的图片！"));
    EXPECT_EQ(dialogs.messages[0].flags, 64);
    EXPECT_EQ(dialogs.messages[0].title, QString());
    EXPECT_TRUE(dialogs.file_requests.empty());

    // The menu item saves the 2 x 2 canvas.
    saveAs(QStringLiteral("tiny.bmp"));
    EXPECT_EQ(QImage::fromData(readFile(target(QStringLiteral("tiny.bmp"))), "BMP").size(),
              QSize(2, 2));

    // One side above 2 is a picture for the button.
    canvas.setPanelSize(1, 100);
    dialogs.file_answers.push_back(target(QStringLiteral("thin.png")));
    capture::OnSavePictureButton(&window, canvas);
    // Two requests in all: the refused press asked for none, the menu save asked for one, and this
    // press for the second.
    EXPECT_EQ(dialogs.file_requests.size(), 2u);
    EXPECT_EQ(
        testing_support::decodeWithGraphicsMagick(target(QStringLiteral("thin.png"))).image.size(),
        QSize(1, 100));
    // Still only the message from the refused press; the accepted press adds none.
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

}  // namespace
