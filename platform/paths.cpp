#include "platform/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace platform {

namespace {
QString g_run_directory_for_tests;
}

void setRunDirectoryForTests(const QString& folder) {
    g_run_directory_for_tests = folder;
}

bool runDirectoryIsSetForTests() {
    return !g_run_directory_for_tests.isEmpty();
}

QString runDirectory() {
    QString dir = g_run_directory_for_tests.isEmpty() ? QCoreApplication::applicationDirPath()
                                                      : g_run_directory_for_tests;
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/'))) dir.chop(1);
    return dir;
}

namespace {

std::mutex g_temporary_mutex;
QByteArray g_temporary_folder;  // the folder in use, without a trailing "/"

// The folder at path, opened without following a link, when it is ours and closed to
// everybody else.
UniqueFd openPrivateFolder(const QByteArray& path) {
    UniqueFd dir(open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!dir.valid() || fstat(dir.get(), &st) != 0) return {};
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0) return {};
    return dir;
}

QByteArray temporaryBase() {
    QByteArray base = qgetenv("TMPDIR");
    if (base.isEmpty()) base = "/tmp";
    while (base.size() > 1 && base.endsWith('/')) base.chop(1);
    return base;
}

UniqueFd openOrMakeTemporaryFolder() {
    // The folder in use, while it is still ours; if it went away, the same name again.
    if (!g_temporary_folder.isEmpty()) {
        if (UniqueFd dir = openPrivateFolder(g_temporary_folder); dir.valid()) return dir;
        if (mkdir(g_temporary_folder.constData(), 0700) == 0) {
            if (UniqueFd dir = openPrivateFolder(g_temporary_folder); dir.valid()) return dir;
        }
    }
    // A stable name keeps "temp.bmp" in one place across runs; it is only used when it is
    // ours and closed to everybody else, otherwise a fresh unpredictable folder is made.
    const QByteArray base = temporaryBase();
    const QByteArray stable = base + "/qinghe-" + QByteArray::number(getuid());
    mkdir(stable.constData(), 0700);
    if (UniqueFd dir = openPrivateFolder(stable); dir.valid()) {
        g_temporary_folder = stable;
        return dir;
    }
    QByteArray pattern = base + "/qinghe-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) {
        if (UniqueFd dir = openPrivateFolder(pattern); dir.valid()) {
            g_temporary_folder = pattern;
            return dir;
        }
    }
    g_temporary_folder.clear();
    return {};
}

}  // namespace

UniqueFd openTemporaryFolder() {
    const std::lock_guard<std::mutex> lock(g_temporary_mutex);
    return openOrMakeTemporaryFolder();
}

QString temporaryFolder() {
    const std::lock_guard<std::mutex> lock(g_temporary_mutex);
    if (g_temporary_folder.isEmpty() && !openOrMakeTemporaryFolder().valid()) return {};
    return QString::fromLocal8Bit(g_temporary_folder) + QLatin1Char('/');
}

QString findDirectoryEntry(const QString& full_path, unsigned attribute_mask) {
    const QFileInfo info(full_path);
    if (!info.exists()) return {};
    const bool wants_folder = (attribute_mask & kAttributeDirectory) != 0;
    if (wants_folder != info.isDir()) return {};
    return info.fileName();
}

bool createFolder(const QString& full_path) {
    QDir().mkdir(full_path);
    return QFileInfo(full_path).isDir();
}

}  // namespace platform
