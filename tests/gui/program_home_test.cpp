// The program's two homes: which one a program folder gives, and an installed program keeping
// its settings, pictures and recordings in the user's own folders.
#include "platform/program_home.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "capture/save_as.h"
#include "platform/ini_file.h"
#include "platform/save_settings.h"
#include "platform/services.h"
#include "shell/main_window.h"
#include "support/scripted_dialogs.h"

namespace {

using platform::HomeKind;

// Opens the file for writing, creating it or emptying it, and puts in the 7-byte "[Save]\n"
// header; it returns true only if the open and the whole write both succeed, and the file closes
// when the QFile goes out of scope.
bool touch(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("[Save]\n") == 7;
}

// The user's folders handed to chooseHome; they are never created, since the tests only compare
// these paths with what chooseHome returns.
const platform::InstalledFolders kUsers{QStringLiteral("/u/.config/qinghe"),
                                        QStringLiteral("/u/Pictures"), QStringLiteral("/u/Videos")};

// Only root can give a file to another user to show what the program does with it.
constexpr uid_t kOtherUser = 65534;
// lchown changes the named entry itself and does not follow a symbolic link; run without root it
// fails, and this returns false.
bool giveAway(const QString& path) {
    return lchown(QFile::encodeName(path).constData(), kOtherUser, kOtherUser) == 0;
}

// Each row gets a fresh temporary program folder, so no file or folder from one case is left for
// the next.
TEST(ProgramHomeTest, AFolderWithTheUsersMarkerOrConfigIsPortableAnyOtherIsInstalled) {
    const struct {
        const char* what;
        QStringList files;    // made by the user
        QStringList folders;  // made by the user
        QString other_users;  // one of them given to another user (root only)
        HomeKind expected;
    } cases[] = {
        {"nothing", {}, {}, {}, HomeKind::Installed},
        {"working folders alone", {}, {"截屏文件", "录象文件"}, {}, HomeKind::Installed},
        {"a folder named portable", {}, {"portable"}, {}, HomeKind::Portable},
        {"marker", {"portable"}, {}, {}, HomeKind::Portable},
        {"config.ini", {"config.ini"}, {}, {}, HomeKind::Portable},
        {"config.ini and folders",
         {"config.ini"},
         {"截屏文件", "录象文件"},
         {},
         HomeKind::Portable},
        {"another user's config.ini", {"config.ini"}, {}, "config.ini", HomeKind::Installed},
        {"another user's marker", {"portable"}, {}, "portable", HomeKind::Installed},
        {"another user's pictures folder",
         {"portable"},
         {"截屏文件"},
         "截屏文件",
         HomeKind::Installed},
        {"another user's recordings folder",
         {"config.ini"},
         {"录象文件"},
         "录象文件",
         HomeKind::Installed},
    };
    for (const auto& c : cases) {
        // Rows that need a file owned by another user are skipped without root, so an ordinary run
        // checks only the first six of the ten rows.
        if (!c.other_users.isEmpty() && geteuid() != 0) continue;
        QTemporaryDir program;
        for (const QString& name : c.files) ASSERT_TRUE(touch(program.filePath(name))) << c.what;
        for (const QString& name : c.folders) ASSERT_TRUE(QDir(program.path()).mkdir(name));
        if (!c.other_users.isEmpty()) {
            // Only the named entry changes owner; in the pictures-folder row the marker stays
            // ours, yet the folder owned by someone else is enough to give Installed.
            ASSERT_TRUE(giveAway(program.filePath(c.other_users))) << c.what;
        }

        const platform::ProgramHome home = platform::chooseHome(program.path(), kUsers);
        EXPECT_EQ(home.kind, c.expected) << c.what;
        // A portable home puts all three paths in the program folder; an installed one takes each
        // from kUsers, for example pictures_parent becomes "/u/Pictures".
        const bool portable = c.expected == HomeKind::Portable;
        EXPECT_EQ(home.settings_folder, portable ? program.path() : kUsers.settings_folder)
            << c.what;
        EXPECT_EQ(home.pictures_parent, portable ? program.path() : kUsers.pictures_folder)
            << c.what;
        EXPECT_EQ(home.recordings_parent, portable ? program.path() : kUsers.videos_folder)
            << c.what;
    }
}

TEST(ProgramHomeTest, AMarkedFolderTheUserCannotWriteIsNoHome) {
    // Root ignores the 0555 mode, so the folder would stay writable and the case would prove
    // nothing.
    if (geteuid() == 0) GTEST_SKIP() << "root writes every folder";
    QTemporaryDir program;
    ASSERT_TRUE(touch(program.filePath(QStringLiteral("portable"))));
    ASSERT_EQ(chmod(QFile::encodeName(program.path()).constData(), 0555), 0);
    EXPECT_EQ(platform::chooseHome(program.path(), kUsers).kind, HomeKind::Installed);
    // Write permission on the folder is restored so QTemporaryDir can delete the marker inside;
    // EXPECT_EQ does not stop the test, so this line runs even when the check fails.
    chmod(QFile::encodeName(program.path()).constData(), 0755);
}

// Environment variables set for one test and put back afterwards.
class Environment {
  public:
    // Records the old value and whether the name was set before overwriting it; qgetenv gives an
    // empty array for an unset name, so was_set is what tells unset apart from empty.
    void set(const char* name, const QByteArray& value) {
        saved_.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qputenv(name, value);
    }
    // At the end of the test's scope, each recorded name gets its old value back, and a name that
    // was unset before is unset again.
    ~Environment() {
        for (const auto& [name, value, was_set] : saved_)
            was_set ? qputenv(name, value) : qunsetenv(name);
    }

  private:
    struct Saved {
        const char* name;
        QByteArray value;
        bool was_set;
    };
    std::vector<Saved> saved_;
};

// With XDG_CONFIG_HOME set and no user-dirs.dirs, settings go to $XDG_CONFIG_HOME/qinghe, and
// pictures and videos fall back to $HOME/Pictures and $HOME/Videos.
TEST(ProgramHomeTest, TheUsersFoldersFollowXdgAndFallBackToTheHomeFolder) {
    QTemporaryDir home;
    Environment environment;
    environment.set("HOME", home.path().toLocal8Bit());
    environment.set("XDG_CONFIG_HOME", home.filePath(QStringLiteral("conf")).toLocal8Bit());

    platform::InstalledFolders folders = platform::usersFolders();
    EXPECT_EQ(folders.settings_folder, home.filePath(QStringLiteral("conf/qinghe")));
    EXPECT_EQ(folders.pictures_folder, home.filePath(QStringLiteral("Pictures")));
    EXPECT_EQ(folders.videos_folder, home.filePath(QStringLiteral("Videos")));

    // As xdg-user-dirs writes them for a Chinese desktop.
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("conf")));
    // user-dirs.dirs is looked for in the config folder, and "$HOME" in its values stands for the
    // HOME set above.
    QFile dirs(home.filePath(QStringLiteral("conf/user-dirs.dirs")));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_PICTURES_DIR=\"$HOME/图片\"\nXDG_VIDEOS_DIR=\"$HOME/视频\"\n");
    dirs.close();
    // Called again after the file is written, usersFolders must return the new folders, so it
    // cannot hand back an earlier result.
    folders = platform::usersFolders();
    EXPECT_EQ(folders.pictures_folder, home.filePath(QStringLiteral("图片")));
    EXPECT_EQ(folders.videos_folder, home.filePath(QStringLiteral("视频")));
}

// Each test installs the fake services and its own installed home, and TearDown clears both again
// in the reverse order.
class InstalledHomeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::setServices({&hot_keys, &screen});
        platform::setProgramHomeForTests(&home);
    }
    void TearDown() override {
        platform::setProgramHomeForTests(nullptr);
        platform::setServices({});
    }

    QString in(const char* relative) const { return user.filePath(QString::fromUtf8(relative)); }

    platform::FakeHotKeys hot_keys;
    platform::FakeScreenSource screen{QImage(64, 48, QImage::Format_RGB32)};
    testing_support::ScriptedDialogs dialogs;
    // Declared before home, because members are built in declaration order and home's initializer
    // calls in(), which reads user.
    QTemporaryDir user;
    // A fresh account: none of these folders exists yet.
    platform::ProgramHome home{HomeKind::Installed, in(".config/qinghe"), in("Pictures"),
                               in("Videos")};
};

// Building the main window alone must create 截屏文件 under the pictures parent and 录象文件 under the
// recordings parent.
TEST_F(InstalledHomeTest, StartUpMakesTheWorkingFoldersInTheUsersPicturesAndVideos) {
    shell::MainWindow window;
    EXPECT_TRUE(QFileInfo(in("Pictures/截屏文件")).isDir());
    EXPECT_TRUE(QFileInfo(in("Videos/录象文件")).isDir());
    // Nothing writes settings before the user saves them.
    EXPECT_FALSE(QFileInfo::exists(in(".config")));
    EXPECT_EQ(capture::pictureSaveDialog(nullptr).initial_folder, in("Pictures/截屏文件"));
    // The text form of the pictures folder ends in a slash, unlike the save dialog's
    // initial_folder.
    EXPECT_EQ(platform::save_settings::picturesFolderText(), in("Pictures/截屏文件/"));
}

TEST_F(InstalledHomeTest, SettingsAreWrittenAndReadInTheUsersConfigFolder) {
    namespace settings = platform::save_settings;
    // The config file is settings_folder plus "/config.ini"; a key missing from a file that does
    // not exist yet reads as an empty string.
    EXPECT_EQ(settings::configFilePath(), in(".config/qinghe/config.ini"));
    EXPECT_EQ(settings::readKey(settings::kMethodKey), QString());
    // writeKey returns 0 on success, and it must create .config/qinghe itself, since the fresh
    // account has neither folder.
    ASSERT_EQ(settings::writeKey(settings::kMethodKey, QStringLiteral("auto")), 0);
    EXPECT_EQ(settings::readKey(settings::kMethodKey), QStringLiteral("auto"));
    QFile written(in(".config/qinghe/config.ini"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("[Save]\nMethod=auto\n"));
}

TEST_F(InstalledHomeTest, AnotherUsersConfigIsNeitherReadNorReplaced) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file away";
    namespace settings = platform::save_settings;
    ASSERT_TRUE(QDir().mkpath(home.settings_folder));
    QFile planted(settings::configFilePath());
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.write("[Save]\nMethod=auto\nPath=/elsewhere/\n");
    planted.close();
    // From here the file belongs to user 65534 while it still holds Method and Path.
    ASSERT_TRUE(giveAway(settings::configFilePath()));

    // Both keys read as empty even though the file has values, because a config owned by another
    // user is ignored.
    EXPECT_EQ(settings::readKey(settings::kMethodKey), QString());
    EXPECT_EQ(settings::readKey(settings::kPathKey), QString());
    // The write is refused with kIniNotOurs, and the next check shows the file's bytes are exactly
    // as planted.
    EXPECT_EQ(settings::writeKey(settings::kMethodKey, QString()), platform::kIniNotOurs);
    ASSERT_TRUE(planted.open(QIODevice::ReadOnly));
    EXPECT_EQ(planted.readAll(), QByteArray("[Save]\nMethod=auto\nPath=/elsewhere/\n"));
    EXPECT_FALSE(platform::iniWriteErrorText(platform::kIniNotOurs).isEmpty());
}

}  // namespace
