// The automatic save after a capture, offscreen, against a config.ini of the test's own.
#include "capture/auto_save.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "capture/image_view.h"
#include "shell/main_window.h"
#include "support/fake_services.h"
#include "support/file_bytes.h"
#include "support/full_disk.h"
#include "support/local_time_zone.h"
#include "support/picture_decoders.h"
#include "support/scripted_dialogs.h"
#include "support/test_folders.h"

namespace {

using testing_support::bytesOf;
using testing_support::readFile;

// The capture time as the file name shows it, e.g. "2026年01月02日07时05分21秒".
const QRegularExpression kTimeName(QStringLiteral(
    "^\\d{4}年\\d{2}月\\d{2}日\\d{2}时\\d{2}分\\d{2}秒(-\\d+)?\\.(bmp|jpg)$"));

// Fixture built offscreen. Members are set up in declaration order, so program must come before
// other_folder, and window before the canvas reference taken from it. The constructor body runs
// only after every member exists, so it may use picture even though picture is declared last.
class AutoSaveTest : public ::testing::Test {
  protected:
    // Each test starts with the 53x29 picture on the canvas, no leftover temp.bmp and the second
    // folder present. mkdir simply returns false when that folder is already there.
    AutoSaveTest() {
        canvas.setImage(picture);
        QFile::remove(temporaryBmp());
        QDir().mkdir(other_folder);
    }

    // The two parts are joined without a separator, so the path is right only when the temporary
    // folder string already ends in one.
    QString temporaryBmp() const { return temporary_folder + QStringLiteral("temp.bmp"); }
    // Rows with an empty Path are expected to save into this folder.
    QString picturesFolder() const { return program.path() + QStringLiteral("/截屏文件"); }
    // Lists only plain files, sorted by name, so files[0] is the same from run to run. A folder
    // that does not exist gives an empty list.
    QStringList filesIn(const QString& folder) const {
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }
    // WriteOnly truncates, so each call replaces the whole config. A failed ASSERT here returns
    // only from this helper; the test itself goes on.
    void writeConfig(const QByteArray& text) {
        QFile file(program.filePath(QStringLiteral("config.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    const QString temporary_folder = testing_support::isolatedTemporaryFolder();
    testing_support::ProgramFolder program;
    // The name has non-ASCII characters and a space, so any path handling that mangles either
    // shows up as a missing or misplaced file.
    const QString other_folder = program.filePath(QStringLiteral("其他 folder"));
    testing_support::FakeServices services;
    testing_support::ScriptedDialogs dialogs;
    shell::MainWindow window;
    platform::Canvas& canvas = *window.imageView()->mainCanvas();
    const QImage picture = testing_support::colourfulPicture(53, 29);
};

// None of these configs selects automatic mode. A missing file, an empty Method, manual, a quoted
// value with a trailing space and the right key in the wrong section must all behave as manual.
TEST_F(AutoSaveTest, ManualModeWritesNothingAndBringsTheWindowBackToNormal) {
    const QByteArray configs[] = {
        {},  // no config.ini
        "[Save]\nMethod=\nPath=/p/\nMode=bmp\n",
        "[Save]\nMethod=manual\n",
        "[Save]\nMethod=\"auto \"\nMode=bmp\n",  // a trailing space is not auto
        "[Other]\nMethod=auto\n",
    };
    window.show();
    for (const QByteArray& config : configs) {
        // Removed on every pass so the previous config cannot leak into a row; an empty entry
        // stands for no file at all.
        QFile::remove(program.filePath(QStringLiteral("config.ini")));
        if (!config.isEmpty()) writeConfig(config);
        // Both the maximized and the minimized state are tried, since manual mode must clear
        // either one.
        for (Qt::WindowState before : {Qt::WindowMaximized, Qt::WindowMinimized}) {
            window.setWindowState(before);
            capture::AutoSaveCapture(&window, canvas);
            // Only the two size flags are masked, so other state bits such as WindowActive do not
            // affect the check.
            EXPECT_EQ(window.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized), 0)
                << config.constData();
        }
    }
    // Checked once after all ten captures: not one of them wrote a picture, a temporary BMP or a
    // message.
    EXPECT_TRUE(filesIn(picturesFolder()).isEmpty());
    EXPECT_FALSE(QFile::exists(temporaryBmp()));
    EXPECT_TRUE(dialogs.messages.empty());
}

// Method is matched without regard to case and Path may lack its trailing slash. BMP comes only
// from Mode=bmp in any case; png, a missing Mode or an empty Path all give JPEG.
TEST_F(AutoSaveTest, AutomaticModeWritesBmpOrJpegNamedAfterTheCaptureTime) {
    const QString other = other_folder;
    struct Row {
        QString config;
        QString folder;
        const char* format;
    } rows[] = {
        {"Method=auto\nPath=" + other + "/\nMode=bmp", other, "BMP"},
        {"Method=AUTO\nPath=" + other + "\nMode=BMP", other, "BMP"},  // no trailing "/"
        {"Method=auto\nPath=" + other + "\nMode=jpg", other, "JPEG"},
        {"Method=auto\nPath=" + other + "/\nMode=png", other, "JPEG"},
        {"Method=Auto\nPath=" + other + "/", other, "JPEG"},         // no Mode
        {"Method=auto\nPath=\nMode=bmp", picturesFolder(), "JPEG"},  // empty Path: always JPEG
    };
    window.show();
    window.setWindowState(Qt::WindowMaximized);
    // Each row writes a fresh config and removes temp.bmp, so the JPEG check reads the temporary
    // file made by this save, not an older one.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.config.toStdString());
        writeConfig("[Save]\n" + row.config.toUtf8() + "\n");
        QFile::remove(temporaryBmp());
        capture::AutoSaveCapture(&window, canvas);

        const QStringList files = filesIn(row.folder);
        // There is exactly one file because each row removes its own picture at the end.
        ASSERT_EQ(files.size(), 1);
        EXPECT_TRUE(kTimeName.match(files[0]).hasMatch()) << files[0].toStdString();
        const QString path = row.folder + QLatin1Char('/') + files[0];
        // The file is decoded with GraphicsMagick, so the format is judged from the bytes and not
        // from the extension or Qt's own readers.
        const auto decoded = testing_support::decodeWithGraphicsMagick(path);
        EXPECT_EQ(decoded.format, QString::fromLatin1(row.format));
        // A BMP must match the canvas snapshot byte for byte. JPEG is lossy, so only its size is
        // compared, and the BMP written on the way to it must hold the snapshot.
        if (decoded.format == QStringLiteral("BMP")) {
            EXPECT_EQ(readFile(path), bytesOf(canvas.bmpSnapshot()));
            EXPECT_TRUE(files[0].endsWith(QStringLiteral(".bmp")));
        } else {
            EXPECT_EQ(decoded.image.size(), picture.size());
            EXPECT_TRUE(files[0].endsWith(QStringLiteral(".jpg")));
            EXPECT_EQ(readFile(temporaryBmp()), bytesOf(canvas.bmpSnapshot()));
        }
        QFile::remove(path);
    }
    // Unlike manual mode, automatic mode does not touch the maximized state.
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);  // left alone
    EXPECT_TRUE(dialogs.messages.empty());
}

// Expected names are built by adding the fixed offset to UTC seconds and reading the fields as
// UTC, so they do not depend on Qt's own zone conversion.
TEST_F(AutoSaveTest, TheNameIsTheLocalTimeOfTheCapture) {
    // Away from UTC, where a UTC time taken by mistake would look right.
    const testing_support::LocalTimeZone zone(testing_support::kChinaStandardTime);
    writeConfig(("[Save]\nMethod=auto\nPath=" + other_folder + "\nMode=bmp\n").toUtf8());
    const qint64 before_s = QDateTime::currentSecsSinceEpoch();
    capture::AutoSaveCapture(&window, canvas);
    const qint64 after_s = QDateTime::currentSecsSinceEpoch();

    // The local clock's fields, second by second, from a second before to a second after.
    QStringList expected;
    // The range widens the bracket by one second each side. If the capture starts and ends in
    // second S, the candidates are S-1, S and S+1, three names.
    for (qint64 s = before_s - 1; s <= after_s + 1; ++s) {
        const QDateTime local =
            QDateTime::fromSecsSinceEpoch(s + testing_support::kChinaOffset_s, Qt::UTC);
        const QDate d = local.date();
        const QTime t = local.time();
        // The fields are zero-padded to two digits, so January 2 gives 01月02日. The year is left as
        // it is.
        expected << QStringLiteral("%1年%2月%3日%4时%5分%6秒.bmp")
                        .arg(d.year())
                        .arg(d.month(), 2, 10, QLatin1Char('0'))
                        .arg(d.day(), 2, 10, QLatin1Char('0'))
                        .arg(t.hour(), 2, 10, QLatin1Char('0'))
                        .arg(t.minute(), 2, 10, QLatin1Char('0'))
                        .arg(t.second(), 2, 10, QLatin1Char('0'));
    }
    const QStringList files = filesIn(other_folder);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(expected.contains(files[0]))
        << files[0].toStdString() << " is none of " << expected.join(u' ').toStdString();
}

// The three pictures differ (original, mirrored left to right, mirrored top to bottom), so each
// file's bytes show which capture it came from.
TEST_F(AutoSaveTest, CapturesInTheSameSecondKeepEveryFile) {
    writeConfig(("[Save]\nMethod=auto\nPath=" + other_folder + "\nMode=bmp\n").toUtf8());
    const QImage pictures[] = {picture, picture.mirrored(true, false),
                               picture.mirrored(false, true)};
    QList<QByteArray> snapshots;
    for (const QImage& p : pictures) {
        canvas.setImage(p);
        snapshots << bytesOf(canvas.bmpSnapshot());
        capture::AutoSaveCapture(&window, canvas);
    }
    // Whether or not the second changed in between, every picture has its own file.
    QList<QByteArray> saved;
    // Name order need not follow capture order once suffixes appear, so each file is matched by
    // content rather than by position.
    for (const QString& name : filesIn(other_folder))
        saved << readFile(other_folder + QLatin1Char('/') + name);
    ASSERT_EQ(saved.size(), 3);
    for (const QByteArray& snapshot : snapshots) EXPECT_TRUE(saved.contains(snapshot));
}

// Calls writeUnderFreeName directly. t.jpg is a plain file, t-1.jpg a link to a file outside the
// folder, t-2.jpg a link to nothing; all three count as taken, so the next name is t-3.jpg.
TEST_F(AutoSaveTest, ATakenNameIsNeverFollowedNorReplaced) {
    // Another user's file, and names in the shared folder that are taken in every form: a
    // file, a link to that file, a link to nowhere.
    const QString folder = other_folder + QStringLiteral("/");
    const QString victim = program.filePath(QStringLiteral("victim.jpg"));
    ASSERT_TRUE(QFile(victim).open(QIODevice::WriteOnly));
    // Opening with WriteOnly creates the empty file that takes the plain name.
    QFile(folder + QStringLiteral("t.jpg")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(victim, folder + QStringLiteral("t-1.jpg")));
    ASSERT_TRUE(QFile::link(program.filePath(QStringLiteral("nowhere")),
                            folder + QStringLiteral("t-2.jpg")));
    const platform::Bytes bytes{'J', 'P', 'G'};

    const capture::FreeNameWrite written =
        capture::writeUnderFreeName(folder, QStringLiteral("t"), QStringLiteral(".jpg"), bytes);
    EXPECT_EQ(written.error, 0);
    EXPECT_EQ(written.path, folder + QStringLiteral("t-3.jpg"));
    EXPECT_EQ(readFile(written.path), QByteArray("JPG"));
    // victim.jpg stays empty, so nothing was written through the link. The dangling link's target
    // is not created and the link still points where it did.
    EXPECT_EQ(readFile(victim), QByteArray());
    EXPECT_FALSE(QFileInfo::exists(program.filePath(QStringLiteral("nowhere"))));
    EXPECT_EQ(QFileInfo(folder + QStringLiteral("t-2.jpg")).symLinkTarget(),
              program.filePath(QStringLiteral("nowhere")));
    // Nothing else is left behind: no temporary file.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 4);

    // The next free name for a new extension is the first one.
    EXPECT_EQ(
        capture::writeUnderFreeName(folder, QStringLiteral("t"), QStringLiteral(".bmp"), bytes)
            .path,
        folder + QStringLiteral("t.bmp"));
}

// A folder that does not exist gets one message with the required prefix and the folder path
// ending in a slash, and the folder is not created, for both modes.
TEST_F(AutoSaveTest, AnAutomaticSaveThatFailsSaysSo) {
    const QString missing = program.filePath(QStringLiteral("never made"));
    for (const char* mode : {"bmp", "jpg"}) {
        dialogs.messages.clear();
        writeConfig("[Save]\nMethod=auto\nPath=" + missing.toUtf8() + "\nMode=" + mode + "\n");
        capture::AutoSaveCapture(&window, canvas);
        ASSERT_EQ(dialogs.messages.size(), 1u) << mode;
        EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("图片没有保存")));
        EXPECT_TRUE(dialogs.messages[0].text.contains(missing + QLatin1Char('/')));
        EXPECT_FALSE(QFileInfo::exists(missing));
    }
    // A full disk leaves no empty or cut-short picture under a capture-time name.
    for (const char* mode : {"bmp", "jpg"}) {
        dialogs.messages.clear();
        writeConfig("[Save]\nMethod=auto\nPath=" + other_folder.toUtf8() + "\nMode=" + mode + "\n");
        {
            const testing_support::FullDisk full;
            capture::AutoSaveCapture(&window, canvas);
        }
        EXPECT_EQ(dialogs.messages.size(), 1u) << mode;
        // Compared with an empty list, with hidden files included, so a cut-short picture or a
        // temporary file both fail.
        EXPECT_EQ(QDir(other_folder).entryList(QDir::Files | QDir::Hidden), QStringList()) << mode;
    }
}

}  // namespace
