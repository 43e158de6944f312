// Writing a whole file: checked to the end, the old file kept on failure, and, for a new
// file, no existing name followed or replaced.
#include "platform/safe_write.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <utime.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstring>

#include "platform/unique_fd.h"
#include "support/file_bytes.h"
#include "support/full_disk.h"
#include "support/ordinary_user.h"
#include "support/syscall_refusal.h"

namespace {

using testing_support::readFile;

// Views the text without its terminating zero; the view points into the literal.
platform::ByteView view(const char* text) {
    return {reinterpret_cast<const std::uint8_t*>(text), std::strlen(text)};
}

// Each test gets its own fresh temporary folder, which is removed when the fixture is destroyed.
class SafeWriteTest : public ::testing::Test {
  protected:
    // Creates or truncates the file. A failed ASSERT here returns only from this helper, not from
    // the test.
    void put(const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Lists hidden and system entries too, so dot-named temporaries, pipes and dangling links show
    // up. They are sorted by name, so tests can compare against an exact list and catch leftover
    // files.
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
    // 0604 differs from the 0644 a new file gets under the common umask 022, so a replacement made
    // with a default mode would show in st_mode.
    ASSERT_EQ(chmod(file.constData(), 0604), 0);
    ASSERT_EQ(platform::writeFileSafely(dir.filePath(QStringLiteral("config.ini")), view("new")),
              0);
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("config.ini"))), QByteArray("new"));
    struct stat st {};
    ASSERT_EQ(stat(file.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0604u);
    // Only the target remains, so no temporary file was left beside it.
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
        // Errors come back as errno values, with 0 for success.
        EXPECT_EQ(error, EFBIG) << bytes;
        EXPECT_EQ(readFile(dir.filePath(QStringLiteral("picture.png"))), QByteArray("old picture"));
        EXPECT_EQ(entries(), QStringList{QStringLiteral("picture.png")});  // no temporary file
    }
}

TEST_F(SafeWriteTest, ANewFileNeverFollowsOrReplacesATakenName) {
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("victim"));
    // The victim is created empty, so any write through a link would show in its content.
    QFile(victim).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(victim, dir.filePath(QStringLiteral("link"))));
    ASSERT_TRUE(QFile::link(elsewhere.filePath(QStringLiteral("nowhere")),
                            dir.filePath(QStringLiteral("dangling"))));
    put(QStringLiteral("file"), "mine");
    platform::SafeWriteOptions new_only;
    new_only.replace_existing = false;
    // A link to an existing file, a dangling link and an ordinary file are all taken names, and
    // each must give EEXIST.
    for (const char* name : {"link", "dangling", "file"}) {
        EXPECT_EQ(platform::writeFileSafely(dir.filePath(QString::fromLatin1(name)),
                                            view("intruder"), new_only),
                  EEXIST)
            << name;
    }
    // The victim is still empty and the dangling link's target was not created, so neither link
    // was followed.
    EXPECT_EQ(readFile(victim), QByteArray());
    EXPECT_FALSE(QFileInfo::exists(elsewhere.filePath(QStringLiteral("nowhere"))));
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("file"))), QByteArray("mine"));
    EXPECT_EQ(entries().size(), 3);

    // The first free name of a series is taken; the file appears whole under it.
    const platform::UniqueFd folder(
        open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY));
    // Maps an index to a candidate name; the first three names are already taken.
    const auto name_for = [](int n) {
        const char* names[] = {"link", "dangling", "file", "free"};
        return QString::fromLatin1(names[n]);
    };
    // With 3 the free name at index 3 is reached. With 2, every name reached is taken, and the
    // call gives EEXIST.
    const platform::NewFileWrite written =
        platform::writeNewFileAt(folder.get(), name_for, 3, view("new"), new_only);
    EXPECT_EQ(written.error, 0);
    EXPECT_EQ(written.name, QStringLiteral("free"));
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("free"))), QByteArray("new"));
    EXPECT_EQ(platform::writeNewFileAt(folder.get(), name_for, 2, view("new"), new_only).error,
              EEXIST);
    // Only "free" was added; the failed call left nothing behind.
    EXPECT_EQ(entries().size(), 4);
}

TEST_F(SafeWriteTest, ANameTheFileCannotTakeIsAFailureAndLeavesNothing) {
    // The last step fails: a folder holding a file has the target's name, so the complete
    // temporary file cannot be renamed into place.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("picture.png")));
    // The file inside keeps the folder non-empty.
    put(QStringLiteral("picture.png/inside"), "kept");
    // Renaming a file onto a directory fails with EISDIR, and that error is passed back.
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
    // The victim stays empty: the write replaced the link itself rather than writing through it.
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
    // lstat gives a link's own inode, not its target's; a missing path gives 0.
    const auto inode = [](const QString& path) {
        struct stat st {};
        return lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t{0};
    };
    const struct {
        const char* what;
        bool in_place;
    } rows[] = {{"file", true}, {"hard link", false}, {"link", false}, {"pipe", false}};
    for (const auto& row : rows) {
        // Each row starts with no scratch file and a fresh victim.
        QFile::remove(scratch);
        QFile::remove(victim);
        put(QStringLiteral("victim-source"), "victim's");
        // put writes only inside dir, so the victim is made there and moved elsewhere.
        ASSERT_TRUE(QFile::rename(dir.filePath(QStringLiteral("victim-source")), victim));
        const std::string what = row.what;
        if (what == "file") {
            // Older and longer contents, so an in-place rewrite must also cut off the old tail for
            // the check below to pass.
            put(QStringLiteral("temp.bmp"), "an older and longer picture");
        } else if (what == "hard link") {
            // A hard link shares the victim's inode, so rewriting it in place would change the
            // victim.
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
        // An unchanged inode means the file was rewritten in place; only a lone ordinary file may
        // keep it.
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
    // The scratch file left by the last row is removed, not left torn.
    EXPECT_FALSE(QFileInfo::exists(scratch));
    // Empty, because the victim and its source were moved out of dir.
    EXPECT_EQ(entries(), QStringList{});
}

// A file system with neither RENAME_NOREPLACE nor hard links (many FUSE file systems, here
// stood in for by refusing the two calls as they do): a new file is created under its final
// name exclusively and written there, still never following or replacing a taken name.
TEST_F(SafeWriteTest, ANewFileIsWrittenWhereTheFileSystemHasNeitherSafeRenameNorLinks) {
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("victim"));
    QFile(victim).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(victim, dir.filePath(QStringLiteral("link"))));
    put(QStringLiteral("file"), "mine");
    const platform::UniqueFd folder(
        open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(folder.valid());
    // In a child: 0 done, 1 no filter here, 2 wrong result.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!testing_support::refuseSystemCalls(
                {{__NR_renameat2, EINVAL}, {__NR_linkat, EPERM}, {__NR_link, EPERM}}))
            _exit(1);
        const auto name_for = [](int n) {
            const char* names[] = {"link", "file", "free"};
            return QString::fromLatin1(names[n]);
        };
        const platform::NewFileWrite written =
            platform::writeNewFileAt(folder.get(), name_for, 2, view("new"));
        // _exit ends the child without running the test framework's or the library's exit
        // handlers.
        _exit(written.error == 0 && written.name == QStringLiteral("free") ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Without a filter the case cannot be set up, so the test is skipped instead of failed.
    if (WEXITSTATUS(status) == 1) GTEST_SKIP() << "no system call filter here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("free"))), QByteArray("new"));
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("file"))), QByteArray("mine"));
    // The link named "link" was not written through.
    EXPECT_EQ(readFile(victim), QByteArray());
    // Exactly the two earlier names plus the new file, with nothing temporary left.
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("file"), QStringLiteral("free"),
                                      QStringLiteral("link")}));
}

// A file we may write in a folder that takes no new file is written in place; anything else
// there still fails and stays as it was.
TEST_F(SafeWriteTest, AWritableFileInAFolderThatTakesNoNewFileIsWrittenInPlace) {
    // Longer than the new contents, so writing in place must truncate.
    put(QStringLiteral("config.ini"), "old settings, longer than the new ones");
    put(QStringLiteral("locked.ini"), "kept");
    // Read-only, so it cannot be written in place either.
    ASSERT_EQ(chmod(QFile::encodeName(dir.filePath(QStringLiteral("locked.ini"))).constData(), 0444),
              0);
    const QByteArray folder = QFile::encodeName(dir.path());
    // With no write permission on the folder, no temporary file can be created there.
    ASSERT_EQ(chmod(folder.constData(), 0555), 0);
    int in_place = -1, refused = -1;
    {
        // Root ignores these permission bits, so the writes run inside the guard's scope.
        const testing_support::AsOrdinaryUser ordinary;
        in_place = platform::writeFileSafely(dir.filePath(QStringLiteral("config.ini")),
                                             view("new settings"));
        refused = platform::writeFileSafely(dir.filePath(QStringLiteral("locked.ini")),
                                            view("changed"));
    }
    // Write permission is restored before the checks, so the temporary folder can also be removed.
    chmod(folder.constData(), 0700);
    EXPECT_EQ(in_place, 0);
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("config.ini"))), QByteArray("new settings"));
    EXPECT_EQ(refused, EACCES);
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("locked.ini"))), QByteArray("kept"));
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("config.ini"), QStringLiteral("locked.ini")}));
}

// What saves killed midway left is removed at the next start: our own hidden temporaries that
// no save holds; nothing else.
TEST_F(SafeWriteTest, StaleTemporariesOfOursAreRemovedAndNothingElse) {
    const auto file = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    // Names follow the form dot, target name, eight lowercase letters or digits, ".tmp". Only the
    // first two entries are meant to be removed.
    put(QStringLiteral(".config.ini.k3j9a0zq.tmp"), "[Save]\nMeth");          // killed midway
    put(QStringLiteral(".qinghe.00000000.tmp"), "");                           // killed at once
    // One hour back, so the empty temporary counts as old.
    const utimbuf long_ago{time(nullptr) - 3600, time(nullptr) - 3600};
    ASSERT_EQ(utime(QFile::encodeName(file(".qinghe.00000000.tmp")).constData(), &long_ago), 0);
    // An empty temporary with a current time is kept, as it may belong to a save that has not
    // locked it yet.
    put(QStringLiteral(".a.png.justmade.tmp"), "");       // empty and new: maybe not locked yet
    put(QStringLiteral(".b.png.aaaaaaaa.tmp"), "being written");
    const int writer = open(QFile::encodeName(file(".b.png.aaaaaaaa.tmp")).constData(),
                            O_RDONLY | O_CLOEXEC);
    // An exclusive lock stands for a save still writing the file. flock does not need write
    // access.
    ASSERT_EQ(flock(writer, LOCK_EX), 0);
    put(QStringLiteral(".theirs.png.bbbbbbbb.tmp"), "another user's");
    // Changing the owner needs privilege; other_owner records whether this case was set up.
    const bool other_owner =
        chown(QFile::encodeName(file(".theirs.png.bbbbbbbb.tmp")).constData(), 65534, 65534) == 0;
    put(QStringLiteral("target"), "a file a link points to");
    // A link named like a temporary; removing things must not follow it to its target.
    ASSERT_TRUE(QFile::link(file("target"), file(".link.png.cccccccc.tmp")));
    ASSERT_EQ(mkfifo(QFile::encodeName(file(".fifo.png.dddddddd.tmp")).constData(), 0600), 0);
    // Each name breaks the pattern: uppercase letters, seven characters, no leading dot, a ".part"
    // ending, or an empty target name.
    for (const char* not_ours : {".x.png.ABCDEFGH.tmp", ".x.png.abcdefg.tmp", "x.png.abcdefgh.tmp",
                                 ".x.png.abcdefgh.part", "..abcdefgh.tmp"})
        put(QString::fromLatin1(not_ours), "not a temporary by its name");

    // The return value counts the removed files, here two.
    EXPECT_EQ(platform::removeStaleTemporaries(dir.path()), 2);
    // Closing the descriptor releases the lock only after the sweep is done.
    close(writer);
    for (const char* gone : {".config.ini.k3j9a0zq.tmp", ".qinghe.00000000.tmp"})
        EXPECT_FALSE(QFileInfo::exists(file(gone))) << gone;
    for (const char* stays :
         {".a.png.justmade.tmp", ".b.png.aaaaaaaa.tmp", ".fifo.png.dddddddd.tmp", "target",
          ".x.png.ABCDEFGH.tmp", ".x.png.abcdefg.tmp", "x.png.abcdefgh.tmp",
          ".x.png.abcdefgh.part", "..abcdefgh.tmp"})
        EXPECT_TRUE(QFileInfo::exists(file(stays))) << stays;
    EXPECT_TRUE(QFileInfo(file(".link.png.cccccccc.tmp")).isSymLink());
    EXPECT_EQ(readFile(file("target")), QByteArray("a file a link points to"));
    // This case is checked only when the owner change succeeded.
    if (other_owner) {
        EXPECT_TRUE(QFileInfo::exists(file(".theirs.png.bbbbbbbb.tmp")));
    }
}

}  // namespace
