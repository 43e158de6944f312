#include "platform/program_home.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <mutex>
#include <optional>

#include "platform/paths.h"

namespace platform {

namespace {

// The names whose presence in the program's folder belongs to the portable layout; the first
// two make a folder portable.
const QString kPortableEntries[] = {kPortableMarkerName, QStringLiteral("config.ini"),
                                    QStringLiteral("截屏文件"), QStringLiteral("录象文件")};

bool exists(const QString& path) {
    struct stat st {};
    return lstat(QFile::encodeName(path).constData(), &st) == 0;
}

std::mutex g_home_mutex;
std::optional<ProgramHome> g_home;
const ProgramHome* g_home_for_tests = nullptr;

}  // namespace

bool belongsToUser(const QString& path) {
    struct stat st {};
    return lstat(QFile::encodeName(path).constData(), &st) == 0 && st.st_uid == getuid();
}

InstalledFolders usersFolders() {
    // Qt reads XDG_CONFIG_HOME and xdg-user-dirs' user-dirs.dirs, with the home folder's
    // Pictures and Videos when a folder is not named there.
    InstalledFolders folders;
    folders.settings_folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
        QStringLiteral("/qinghe");
    folders.pictures_folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    folders.videos_folder = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    return folders;
}

ProgramHome chooseHome(const QString& program_folder, const InstalledFolders& installed) {
    const auto in_program_folder = [&](const QString& name) {
        return program_folder + QLatin1Char('/') + name;
    };
    bool marked = false;
    bool all_ours = true;
    for (const QString& name : kPortableEntries) {
        const QString path = in_program_folder(name);
        if (!exists(path)) continue;
        if (name == kPortableEntries[0] || name == kPortableEntries[1]) marked = true;
        all_ours = all_ours && belongsToUser(path);
    }
    const bool writable = access(QFile::encodeName(program_folder).constData(), W_OK) == 0;
    if (marked && all_ours && writable)
        return {HomeKind::Portable, program_folder, program_folder, program_folder};
    return {HomeKind::Installed, installed.settings_folder, installed.pictures_folder,
            installed.videos_folder};
}

ProgramHome programHome() {
    const std::lock_guard<std::mutex> lock(g_home_mutex);
    if (g_home_for_tests != nullptr) return *g_home_for_tests;
    if (runDirectoryIsSetForTests()) {
        const QString folder = runDirectory();
        return {HomeKind::Portable, folder, folder, folder};
    }
    if (!g_home) g_home = chooseHome(runDirectory(), usersFolders());
    return *g_home;
}

void setProgramHomeForTests(const ProgramHome* home) {
    const std::lock_guard<std::mutex> lock(g_home_mutex);
    g_home_for_tests = home;
}

bool ensureWorkingFolder(const QString& parent, const QString& name) {
    const QString path = parent + QLatin1Char('/') + name;
    if (findDirectoryEntry(path, kAttributeDirectory) == name) return true;
    // The user's pictures or videos folder may not exist yet on a fresh account; beside the
    // program, the folder is there by definition.
    if (programHome().kind == HomeKind::Installed) QDir().mkpath(parent);
    return createFolder(path);
}

QString homeKindText(HomeKind kind) {
    return kind == HomeKind::Portable ? QStringLiteral("便携") : QStringLiteral("安装");
}

}  // namespace platform
