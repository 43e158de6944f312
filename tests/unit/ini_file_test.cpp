// One key of an ini file at a time: names in any letter case, values as they stand, the rest
// of the file kept.
#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/save_settings.h"

namespace {

class IniFileTest : public ::testing::Test {
  protected:
    void writeFile(const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QByteArray fileText() {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString read(const char* key) {
        return platform::readIniKey(path, QStringLiteral("Save"), QString::fromUtf8(key),
                                    QStringLiteral("<default>"));
    }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("config.ini"));
};

TEST_F(IniFileTest, ReadsValuesAsTheyStandWithNamesInAnyCase) {
    EXPECT_EQ(read("Method"), QStringLiteral("<default>"));  // no file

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
    for (const Row& row : rows) EXPECT_EQ(read(row.key), row.value) << row.key;
    EXPECT_EQ(platform::readIniKey(path, QStringLiteral("Nowhere"), QStringLiteral("Method"),
                                   QStringLiteral("d")),
              QStringLiteral("d"));
}

TEST_F(IniFileTest, WritingOneKeyKeepsTheRestOfTheFile) {
    writeFile(
        "; my notes\n"
        "[Other]\n"
        "Colour=blue, green\n"
        "\n"
        "[save]\n"
        "path=old\n"
        "Extra=kept\n");
    ASSERT_TRUE(platform::writeIniKey(path, QStringLiteral("Save"), QStringLiteral("Path"),
                                      QStringLiteral("/home/我/截屏 文件/")));
    ASSERT_TRUE(platform::writeIniKey(path, QStringLiteral("Save"), QStringLiteral("Mode"),
                                      QStringLiteral(" jpg ")));
    const QByteArray text = fileText();
    EXPECT_TRUE(text.contains("; my notes")) << text.constData();
    EXPECT_TRUE(text.contains("Colour=blue, green")) << text.constData();
    EXPECT_TRUE(text.contains("Extra=kept")) << text.constData();
    EXPECT_EQ(text.count("path=") + text.count("Path="), 1)
        << text.constData();  // replaced in place
    EXPECT_EQ(read("Path"), QStringLiteral("/home/我/截屏 文件/"));
    EXPECT_EQ(read("Mode"), QStringLiteral(" jpg "));
    EXPECT_EQ(read("Extra"), QStringLiteral("kept"));
}

TEST_F(IniFileTest, CreatesTheFileAndReportsAWriteThatCannotHappen) {
    ASSERT_TRUE(platform::writeIniKey(path, QStringLiteral("Save"), QStringLiteral("Method"),
                                      QStringLiteral("auto")));
    EXPECT_EQ(fileText().trimmed(), QByteArray("[Save]\nMethod=auto"));
    EXPECT_FALSE(platform::writeIniKey(dir.filePath(QStringLiteral("no/such/config.ini")),
                                       QStringLiteral("Save"), QStringLiteral("Method"),
                                       QStringLiteral("auto")));
}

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
