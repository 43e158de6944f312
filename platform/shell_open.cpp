#include "platform/shell_open.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <cerrno>

#include "platform/unique_fd.h"

namespace platform {

namespace {

#ifdef MFD_EXEC
constexpr unsigned kMemfdExec = MFD_EXEC;
#else
constexpr unsigned kMemfdExec = 0x0010U;  // Linux 6.3; older C libraries do not name it
#endif

bool writeAll(int fd, ByteView bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool openWithDefaultAction(const QString& path) {
    const QFileInfo file(path);
    if (path.isEmpty() || !file.exists()) return false;
    if (file.isFile() && file.isExecutable())
        return QProcess::startDetached(file.absoluteFilePath(), {});
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}

bool startProgramFromBytes(ByteView program, const QStringList& arguments) {
    // Kernels that make anonymous files non-executable by default (vm.memfd_noexec) need the
    // request spelled out; older kernels do not know the flag and refuse it.
    UniqueFd fd(memfd_create("qinghe-player", MFD_CLOEXEC | MFD_ALLOW_SEALING | kMemfdExec));
    if (!fd.valid() && errno == EINVAL)
        fd = UniqueFd(memfd_create("qinghe-player", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!fd.valid()) return false;
    // Sealed before it runs: what starts is what the program carries.
    constexpr int kSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL;
    if (!writeAll(fd.get(), program) || fcntl(fd.get(), F_ADD_SEALS, kSeals) != 0) return false;
    // The new process reaches the file through this process's descriptor, which stays open
    // until the start has succeeded or failed (QProcess reports the exec's outcome).
    const QString by_descriptor =
        QStringLiteral("/proc/%1/fd/%2").arg(QCoreApplication::applicationPid()).arg(fd.get());
    return QProcess::startDetached(by_descriptor, arguments);
}

}  // namespace platform
