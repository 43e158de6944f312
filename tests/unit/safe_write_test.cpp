// Writing a whole file: checked to the end, the old file kept on failure, and, for a new
// file, no existing name followed or replaced.
#include "platform/safe_write.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstring>

#include "platform/unique_fd.h"
#include "support/file_bytes.h"
#include "support/full_disk.h"

namespace {

using testing_support::readFile;

platform::ByteView view(const char* text) {
    return {reinterpret_cast<const std::uint8_t*>(text), std::strlen(text)};
}

class SafeWriteTest : public ::testing::Test {
  protected:
    void put(const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QStringList entries() const {
        return QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::Name);
    }
    QTemporaryDir dir;
};

TEST_F(SafeWriteTest, ReplacesAFileKeepingItsPermissions) {
    put(QStringLiteral("config.ini"), "old");
    const QByteArray file = QFile::encodeName(dir.filePath(QStringLiteral("config.ini")));
    ASSERT_EQ(chmod(file.constData(), 0604), 0);
    ASSERT_EQ(platform::writeFileSafely(dir.filePath(QStringLiteral("config.ini")), view("new")),
              0);
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("config.ini"))), QByteArray("new"));
    struct stat st {};
    ASSERT_EQ(stat(file.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0604u);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("config.ini")});
}

TEST_F(SafeWriteTest, AWriteThatFailsOnAFullDiskKeepsTheOldFileAndLeavesNothing) {
    // Small files included: nothing may be buffered past the check.
    for (const char* bytes : {"x", "a few bytes of settings"}) {
        put(QStringLiteral("picture.png"), "old picture");
        int error = 0;
        {
            const testing_support::FullDisk full;
            error =
                platform::writeFileSafely(dir.filePath(QStringLiteral("picture.png")), view(bytes));
        }
        EXPECT_EQ(error, EFBIG) << bytes;
        EXPECT_EQ(readFile(dir.filePath(QStringLiteral("picture.png"))), QByteArray("old picture"));
        EXPECT_EQ(entries(), QStringList{QStringLiteral("picture.png")});  // no temporary file
    }
}

TEST_F(SafeWriteTest, ANewFileNeverFollowsOrReplacesATakenName) {
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("victim"));
    QFile(victim).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(victim, dir.filePath(QStringLiteral("link"))));
    ASSERT_TRUE(QFile::link(elsewhere.filePath(QStringLiteral("nowhere")),
                            dir.filePath(QStringLiteral("dangling"))));
    put(QStringLiteral("file"), "mine");
    platform::SafeWriteOptions new_only;
    new_only.replace_existing = false;
    for (const char* name : {"link", "dangling", "file"}) {
        EXPECT_EQ(platform::writeFileSafely(dir.filePath(QString::fromLatin1(name)),
                                            view("intruder"), new_only),
                  EEXIST)
            << name;
    }
    EXPECT_EQ(readFile(victim), QByteArray());
    EXPECT_FALSE(QFileInfo::exists(elsewhere.filePath(QStringLiteral("nowhere"))));
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("file"))), QByteArray("mine"));
    EXPECT_EQ(entries().size(), 3);

    // The first free name of a series is taken; the file appears whole under it.
    const platform::UniqueFd folder(
        open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY));
    const auto name_for = [](int n) {
        const char* names[] = {"link", "dangling", "file", "free"};
        return QString::fromLatin1(names[n]);
    };
    const platform::NewFileWrite written =
        platform::writeNewFileAt(folder.get(), name_for, 3, view("new"), new_only);
    EXPECT_EQ(written.error, 0);
    EXPECT_EQ(written.name, QStringLiteral("free"));
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("free"))), QByteArray("new"));
    EXPECT_EQ(platform::writeNewFileAt(folder.get(), name_for, 2, view("new"), new_only).error,
              EEXIST);
    EXPECT_EQ(entries().size(), 4);
}

TEST_F(SafeWriteTest, ANameTheFileCannotTakeIsAFailureAndLeavesNothing) {
    // The last step fails: a folder holding a file has the target's name, so the complete
    // temporary file cannot be renamed into place.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("picture.png")));
    put(QStringLiteral("picture.png/inside"), "kept");
    EXPECT_EQ(platform::writeFileSafely(dir.filePath(QStringLiteral("picture.png")), view("new")),
              EISDIR);
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("picture.png"))).isDir());
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("picture.png/inside"))), QByteArray("kept"));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("picture.png")});  // no temporary file
}

TEST_F(SafeWriteTest, ReplacingALinkReplacesTheLinkNotWhatItNames) {
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("victim"));
    QFile(victim).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(victim, dir.filePath(QStringLiteral("temp.bmp"))));
    ASSERT_EQ(platform::writeFileSafely(dir.filePath(QStringLiteral("temp.bmp")), view("BM")), 0);
    EXPECT_EQ(readFile(victim), QByteArray());
    EXPECT_FALSE(QFileInfo(dir.filePath(QStringLiteral("temp.bmp"))).isSymLink());
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("temp.bmp"))), QByteArray("BM"));
}

TEST_F(SafeWriteTest, AScratchFileIsRewrittenInPlaceOnlyWhenItIsOursAlone) {
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("victim"));
    const QString scratch = dir.filePath(QStringLiteral("temp.bmp"));
    const platform::UniqueFd folder(
        open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY));
    const auto inode = [](const QString& path) {
        struct stat st {};
        return lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t{0};
    };
    const struct {
        const char* what;
        bool in_place;
    } rows[] = {{"file", true}, {"hard link", false}, {"link", false}, {"pipe", false}};
    for (const auto& row : rows) {
        QFile::remove(scratch);
        QFile::remove(victim);
        put(QStringLiteral("victim-source"), "victim's");
        ASSERT_TRUE(QFile::rename(dir.filePath(QStringLiteral("victim-source")), victim));
        const std::string what = row.what;
        if (what == "file") {
            put(QStringLiteral("temp.bmp"), "an older and longer picture");
        } else if (what == "hard link") {
            ASSERT_EQ(
                link(QFile::encodeName(victim).constData(), QFile::encodeName(scratch).constData()),
                0);
        } else if (what == "link") {
            ASSERT_TRUE(QFile::link(victim, scratch));
        } else {
            ASSERT_EQ(mkfifo(QFile::encodeName(scratch).constData(), 0600), 0);
        }
        const ino_t before = inode(scratch);

        ASSERT_EQ(platform::rewriteScratchFileAt(folder.get(), QStringLiteral("temp.bmp"),
                                                 view("BM new")),
                  0)
            << row.what;
        EXPECT_EQ(readFile(scratch), QByteArray("BM new")) << row.what;
        EXPECT_EQ(inode(scratch) == before, row.in_place) << row.what;
        EXPECT_EQ(readFile(victim), QByteArray("victim's")) << row.what;
    }
    // A rewrite that fails leaves no torn file behind.
    int error = 0;
    {
        const testing_support::FullDisk full;
        error = platform::rewriteScratchFileAt(folder.get(), QStringLiteral("temp.bmp"),
                                               view("BM newer"));
    }
    EXPECT_EQ(error, EFBIG);
    EXPECT_FALSE(QFileInfo::exists(scratch));
    EXPECT_EQ(entries(), QStringList{});
}

}  // namespace
