#include "platform/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstdlib>

namespace platform {

namespace {
QString g_run_directory_for_tests;
}

void setRunDirectoryForTests(const QString& folder) {
    g_run_directory_for_tests = folder;
}

QString runDirectory() {
    QString dir = g_run_directory_for_tests.isEmpty() ? QCoreApplication::applicationDirPath()
                                                      : g_run_directory_for_tests;
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/'))) dir.chop(1);
    return dir;
}

namespace {

bool isPrivateFolder(const QByteArray& path) {
    struct stat st {};
    if (lstat(path.constData(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

QString makeTemporaryFolder() {
    QByteArray base = qgetenv("TMPDIR");
    if (base.isEmpty()) base = "/tmp";
    while (base.size() > 1 && base.endsWith('/')) base.chop(1);
    // A stable name keeps "temp.bmp" in one place across runs; it is only used when it is
    // ours and closed to everybody else, otherwise a fresh unpredictable folder is made.
    const QByteArray stable = base + "/qinghe-" + QByteArray::number(getuid());
    if (mkdir(stable.constData(), 0700) == 0 || errno == EEXIST) {
        if (isPrivateFolder(stable)) return QString::fromLocal8Bit(stable) + QLatin1Char('/');
    }
    QByteArray pattern = base + "/qinghe-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr)
        return QString::fromLocal8Bit(pattern) + QLatin1Char('/');
    return {};
}

}  // namespace

QString temporaryFolder() {
    static const QString folder = makeTemporaryFolder();
    return folder;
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

bool writeFileAtomically(const QString& path, const char* data, qsizetype size) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(data, size) != size) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace platform
