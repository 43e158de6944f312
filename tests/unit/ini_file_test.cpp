// One key of an ini file at a time: names in any letter case, values as they stand, the rest
// of the file kept.
#include "platform/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>

#include "platform/save_settings.h"
#include "support/full_disk.h"

namespace {

// Each test gets a fresh temporary folder; config.ini does not exist there until a helper or a
// write makes it.
class IniFileTest : public ::testing::Test {
  protected:
    // The QFile closes when it goes out of scope, so the bytes are on disk before the code under
    // test reads them; the ASSERT ends only this helper.
    void writeFile(const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // A file that cannot be opened reads as empty, so a missing file and an empty one look alike
    // here.
    QByteArray fileText() {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The <default> sentinel tells a missing key apart from one with an empty value.
    QString read(const char* key) {
        return platform::readIniKey(path, QStringLiteral("Save"), QString::fromUtf8(key),
                                    QStringLiteral("<default>"));
    }

    QTemporaryDir dir;
    // Members initialise in declaration order, so dir exists before path is built from it.
    QString path = dir.filePath(QStringLiteral("config.ini"));
};

TEST_F(IniFileTest, ReadsValuesAsTheyStandWithNamesInAnyCase) {
    EXPECT_EQ(read("Method"), QStringLiteral("<default>"));  // no file

    // Section and key names match in any case ([SAVE], method), the earlier [other] section's
    // Method is not taken, and the comment line is skipped.
    writeFile(
        "; written by hand\n"
        "[other]\n"
        "Method=elsewhere\n"
        "[SAVE]\n"
        "method=AUTO\n"
        "PATH = D:\\pictures\\a,b;c %TEMP% \"x\"y/\n"
        "Mode=\"bmp \"\n"
        "Empty=\n");
    struct Row {
        const char* key;
        QString value;
    } rows[] = {
        {"Method", QStringLiteral("AUTO")},                              // the value keeps its case
        {"Path", QStringLiteral("D:\\pictures\\a,b;c %TEMP% \"x\"y/")},  // no escapes, no lists
        {"Mode", QStringLiteral("bmp ")},  // quotes keep a space at the end
        {"Empty", QString()},
        {"Missing", QStringLiteral("<default>")},
    };
    // Empty= gives an empty string, not the default: a key that is present wins even with no
    // value.
    for (const Row& row : rows) EXPECT_EQ(read(row.key), row.value) << row.key;
    // A section that is absent from the file gives the caller's default.
    EXPECT_EQ(platform::readIniKey(path, QStringLiteral("Nowhere"), QStringLiteral("Method"),
                                   QStringLiteral("d")),
              QStringLiteral("d"));

    // A section after [Save] ends it: its keys are not [Save]'s, whatever their names.
    writeFile("[Save]\nMode=bmp\n[Later]\nMethod=auto\nPath=/elsewhere/\n");
    EXPECT_EQ(read("Method"), QStringLiteral("<default>"));
    EXPECT_EQ(read("Path"), QStringLiteral("<default>"));
    EXPECT_EQ(read("Mode"), QStringLiteral("bmp"));
}

TEST_F(IniFileTest, WritingOneKeyChangesOnlyThatKeysLine) {
    struct Row {
        const char* why;
        QByteArray before;
        const char* key;
        QString value;
        QByteArray after;
    } rows[] = {
        {"in place, odd spacing and lines without = kept",
         "; my notes\n[Other]\nColour = blue, green\nnot a key\n\n[ save ]\n  path =  old  \n"
         "Extra=kept\n",
         "Path", QStringLiteral("/home/我/截屏 文件/"),
         "; my notes\n[Other]\nColour = blue, green\nnot a key\n\n[ save ]\n  path =/home/我/截屏 "
         "文件/\nExtra=kept\n"},
        {"spaces at the ends are kept by quotes", "[Save]\nMode=jpg\n", "Mode",
         QStringLiteral(" jpg "), "[Save]\nMode=\" jpg \"\n"},
        {"duplicate sections stay apart; the first line of the key is the one",
         "[Save]\nMethod=\n[Other]\nx=1\n[SAVE]\nMethod=old\nPath=p\n", "path", QStringLiteral("q"),
         "[Save]\nMethod=\n[Other]\nx=1\n[SAVE]\nMethod=old\nPath=q\n"},
        {"a new key goes at the end of its section's first appearance",
         "[Save]\r\nMethod=auto\r\n\r\n[Other]\r\nx=1\r\n[Save]\r\n", "Mode", QStringLiteral("bmp"),
         "[Save]\r\nMethod=auto\r\nMode=bmp\r\n\r\n[Other]\r\nx=1\r\n[Save]\r\n"},
        {"a new section at the end, after a last line without line end", "[Other]\nx=1", "Method",
         QStringLiteral("auto"), "[Other]\nx=1\n[Save]\nMethod=auto\n"},
        {"a key of the same name in a later section is left alone; [Save] gets its own",
         "[Save]\nMode=bmp\n[Later]\nMethod=keep\n", "Method", QStringLiteral("auto"),
         "[Save]\nMode=bmp\nMethod=auto\n[Later]\nMethod=keep\n"},
        {"bytes after a NUL stay", QByteArray("[Save]\nMethod=\nnote\0tail\n", 25), "Method",
         QStringLiteral("auto"), QByteArray("[Save]\nMethod=auto\nnote\0tail\n", 29)},
    };
    // Each row compares the whole file byte for byte: the CRLF row shows that a new line takes the
    // file's \r\n ending, and the NUL row grows from 25 to 29 bytes, just the four letters of
    // auto.
    for (const Row& row : rows) {
        writeFile(row.before);
        EXPECT_EQ(platform::writeIniKey(path, QStringLiteral("Save"), QString::fromUtf8(row.key),
                                        row.value),
                  0)
            << row.why;
        EXPECT_EQ(fileText(), row.after) << row.why;
        // Reading back must give the value exactly, including any spaces the quotes kept.
        EXPECT_EQ(read(row.key), row.value) << row.why;
    }
}

TEST_F(IniFileTest, CreatesTheFileAndReportsAWriteThatCannotHappen) {
    // With no file yet, the first write creates it holding just the section and the key.
    ASSERT_EQ(platform::writeIniKey(path, QStringLiteral("Save"), QStringLiteral("Method"),
                                    QStringLiteral("auto")),
              0);
    EXPECT_EQ(fileText(), QByteArray("[Save]\nMethod=auto\n"));
    // A folder that does not exist comes back as the errno value ENOENT.
    EXPECT_EQ(platform::writeIniKey(dir.filePath(QStringLiteral("no/such/config.ini")),
                                    QStringLiteral("Save"), QStringLiteral("Method"),
                                    QStringLiteral("auto")),
              ENOENT);
    // A line break would make a second key of the rest of the value.
    EXPECT_EQ(platform::writeIniKey(path, QStringLiteral("Save"), QStringLiteral("Path"),
                                    QStringLiteral("a\nMethod=x")),
              platform::kIniValueNotOneLine);
    // The refused value left the file byte for byte as it was.
    EXPECT_EQ(fileText(), QByteArray("[Save]\nMethod=auto\n"));
}

TEST_F(IniFileTest, OnAFullDiskTheOldFileStaysWhole) {
    writeFile("[Save]\nMethod=auto\nPath=/p/\nMode=bmp\n");
    int error = 0;
    {
        // FullDisk is limited to this block; the checks below run after it ends.
        const testing_support::FullDisk full;
        error = platform::writeIniKey(path, QStringLiteral("Save"), QStringLiteral("Method"),
                                      QString());
    }
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(fileText(), QByteArray("[Save]\nMethod=auto\nPath=/p/\nMode=bmp\n"));
    // Hidden files are counted too, so a temporary copy left behind by the failed write would
    // raise the count above 1.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// The three keys of the options go in one write: a write that fails part way (here at a file
// size limit that the first key alone stays under) changes none of them.
TEST_F(IniFileTest, SeveralKeysAreWrittenAllOrNone) {
    // 13 bytes of [Other] and Note=, 3900 n's and 34 bytes of [Save] make 3947; Method=auto alone
    // gives 3951, under 4096, but the 300-character Path adds 297 more for 4248, past the limit.
    const QByteArray before = "[Other]\nNote=" + QByteArray(3900, 'n') +
                              "\n[Save]\nMethod=\nPath=/p/\nMode=jpg\n";
    writeFile(before);
    const QList<platform::IniKeyValue> keys = {{QStringLiteral("Method"), QStringLiteral("auto")},
                                               {QStringLiteral("Path"), QString(300, u'x')},
                                               {QStringLiteral("Mode"), QStringLiteral("bmp")}};
    int error = 0;
    {
        const testing_support::FileSizeLimit limit(4096);
        error = platform::writeIniKeys(path, QStringLiteral("Save"), keys);
    }
    EXPECT_EQ(error, EFBIG);
    // Not even Method changed, though on its own it would have fit.
    EXPECT_EQ(fileText(), before);
    ASSERT_EQ(platform::writeIniKeys(path, QStringLiteral("Save"), keys), 0);
    EXPECT_EQ(read("Method"), QStringLiteral("auto"));
    EXPECT_EQ(read("Path"), QString(300, u'x'));
    EXPECT_EQ(read("Mode"), QStringLiteral("bmp"));
}

// A write never makes the file too large for the program to read it again.
TEST_F(IniFileTest, AWriteThatWouldPassTheReadLimitIsRefused) {
    const QByteArray head = "[Save]\nMethod=auto\nPath=/p/\nMode=bmp\n[Other]\nNote=";
    const QByteArray before =
        head + QByteArray(platform::kMaxIniFileBytes - 10 - head.size() - 1, 'n') + "\n";
    writeFile(before);
    // Replacing /p/ with 20 y's adds 17 bytes, 7 past the limit, so the write is refused.
    EXPECT_EQ(platform::writeIniKey(path, QStringLiteral("Save"), QStringLiteral("Path"),
                                    QString(20, u'y')),
              platform::kIniFileTooLarge);
    EXPECT_EQ(fileText(), before);
    EXPECT_EQ(read("Path"), QStringLiteral("/p/"));
}

TEST_F(IniFileTest, OnlyARegularFileOfASaneSizeIsReadAndNothingElseIsReplaced) {
    // Each would hold the reader: a pipe without a writer forever, /dev/zero until memory
    // runs out. They count as no settings, and a write says why it cannot happen.
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // Getting the default back shows that the read did not block on the pipe.
    EXPECT_EQ(read("Method"), QStringLiteral("<default>"));
    EXPECT_EQ(platform::writeIniKey(path, QStringLiteral("Save"), QStringLiteral("Method"),
                                    QStringLiteral("auto")),
              platform::kIniNotARegularFile);
    // isFile being false shows that the write did not replace the pipe with a regular file.
    EXPECT_FALSE(QFileInfo(path).isFile());  // the pipe is still there

    QFile::remove(path);
    // A link to /dev/zero, which the reader would meet as an endless stream of zeros.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
    EXPECT_EQ(read("Method"), QStringLiteral("<default>"));
    EXPECT_EQ(platform::writeIniKey(path, QStringLiteral("Save"), QStringLiteral("Method"),
                                    QStringLiteral("auto")),
              platform::kIniNotARegularFile);

    QFile::remove(path);
    // Method=auto at the very start is still not read: an oversize file counts as no settings as a
    // whole, not as a file read up to the limit.
    writeFile("[Save]\nMethod=auto\n" + QByteArray(platform::kMaxIniFileBytes, ';'));
    EXPECT_EQ(read("Method"), QStringLiteral("<default>"));
    EXPECT_EQ(platform::writeIniKey(path, QStringLiteral("Save"), QStringLiteral("Method"),
                                    QStringLiteral("auto")),
              platform::kIniFileTooLarge);
}

// No trimming and no folding beyond plain letter case: spaces at either end, an empty value or
// full-width letters match neither word.
TEST(SaveSettingsWords, MethodAndModeMatchInAnyLetterCaseButNothingElse) {
    using namespace platform::save_settings;
    struct Row {
        QString value;
        bool automatic, bmp;
    } rows[] = {
        {QStringLiteral("auto"), true, false},    {QStringLiteral("AUTO"), true, false},
        {QStringLiteral("Auto"), true, false},    {QStringLiteral("auto "), false, false},
        {QStringLiteral(" auto"), false, false},  {QString(), false, false},
        {QStringLiteral("bmp"), false, true},     {QStringLiteral("BMP"), false, true},
        {QStringLiteral("bmp "), false, false},   {QStringLiteral("jpg"), false, false},
        {QStringLiteral("ＢＭＰ"), false, false},  // full-width letters are other characters
    };
    for (const Row& row : rows) {
        EXPECT_EQ(isAutomaticMethod(row.value), row.automatic) << row.value.toStdString();
        EXPECT_EQ(isBmpMode(row.value), row.bmp) << row.value.toStdString();
    }
}

}  // namespace
