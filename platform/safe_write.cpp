#include "platform/safe_write.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/unique_fd.h"

namespace platform {

namespace {

// Temporary files of a failed or killed save are hidden: a leading "." and the target's name.
// A name too long to take the additions gets a short stem instead.
std::string temporaryName(const std::string& target) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[8] = {};
    if (getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
        // Any value will do: the exclusive create makes the name unique, not its spelling.
        const auto fallback = static_cast<unsigned long>(getpid()) ^
                              reinterpret_cast<std::uintptr_t>(&random) ^
                              static_cast<unsigned long>(clock());
        for (unsigned i = 0; i < sizeof random; ++i)
            random[i] = static_cast<unsigned char>(fallback >> (i * 7));
    }
    std::string name = target.size() <= 200 ? "." + target : std::string(".qinghe");
    name += '.';
    for (unsigned char byte : random) name += kLetters[byte % (sizeof kLetters - 1)];
    return name + ".tmp";
}

int writeAll(int fd, ByteView bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return ENOSPC;
        written += static_cast<std::size_t>(n);
    }
    return 0;
}

// Gives the temporary file the target's name without ever replacing or following what has it.
// renameat2 with RENAME_NOREPLACE where the file system knows it, else a hard link, which also
// refuses an existing name.
int moveIntoFreeName(int dir_fd, const char* from, const char* to) {
    if (renameat2(dir_fd, from, dir_fd, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (linkat(dir_fd, from, dir_fd, to, 0) != 0) return errno;
    unlinkat(dir_fd, from, 0);
    return 0;
}

// Writes bytes to a fresh hidden file beside target, checking every step; on success the
// file is complete (and flushed when asked) under the name put into temporary.
int writeTemporary(int dir_fd, const std::string& target, ByteView bytes,
                   const SafeWriteOptions& options, std::string& temporary) {
    UniqueFd file;
    for (int attempt = 0; attempt < 100 && !file.valid(); ++attempt) {
        temporary = temporaryName(target);
        file.reset(openat(dir_fd, temporary.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, options.mode));
        if (!file.valid() && errno != EEXIST) return errno;
    }
    if (!file.valid()) return EEXIST;

    int error = 0;
    if (options.replace_existing) {
        // Like an editor saving over a file: the new file keeps the old one's permissions.
        struct stat existing {};
        if (fstatat(dir_fd, target.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(existing.st_mode) && fchmod(file.get(), existing.st_mode & 07777) != 0)
            error = errno;
    }
    if (error == 0) error = writeAll(file.get(), bytes);
    if (error == 0 && options.sync && fsync(file.get()) != 0) error = errno;
    // A file system may report a failed write only when the file is closed.
    if (error == 0 && ::close(file.release()) != 0) error = errno;
    if (error != 0) {
        file.reset();
        unlinkat(dir_fd, temporary.c_str(), 0);
    }
    return error;
}

bool isBareName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

// The new name itself is made lasting by the folder's flush; a folder that cannot be flushed
// (some file systems refuse) still holds the complete file.
void syncFolder(int dir_fd, const SafeWriteOptions& options) {
    if (options.sync) fsync(dir_fd);
}

}  // namespace

int writeFileAt(int dir_fd, const QString& name, ByteView bytes, const SafeWriteOptions& options) {
    if (!options.replace_existing)
        return writeNewFileAt(
                   dir_fd, [&](int) { return name; }, 0, bytes, options)
            .error;
    const std::string target = QFile::encodeName(name).toStdString();
    if (!isBareName(target)) return EINVAL;
    std::string temporary;
    if (const int error = writeTemporary(dir_fd, target, bytes, options, temporary); error != 0)
        return error;
    if (renameat(dir_fd, temporary.c_str(), dir_fd, target.c_str()) != 0) {
        const int error = errno;
        unlinkat(dir_fd, temporary.c_str(), 0);
        return error;
    }
    syncFolder(dir_fd, options);
    return 0;
}

NewFileWrite writeNewFileAt(int dir_fd, const std::function<QString(int attempt)>& name_for,
                            int max_attempt, ByteView bytes, const SafeWriteOptions& options) {
    const QString first = name_for(0);
    const std::string first_target = QFile::encodeName(first).toStdString();
    if (!isBareName(first_target)) return {first, EINVAL};
    std::string temporary;
    SafeWriteOptions new_file = options;
    new_file.replace_existing = false;
    if (const int error = writeTemporary(dir_fd, first_target, bytes, new_file, temporary);
        error != 0)
        return {first, error};
    int error = EEXIST;
    QString name = first;
    for (int attempt = 0; attempt <= max_attempt && error == EEXIST; ++attempt) {
        name = attempt == 0 ? first : name_for(attempt);
        const std::string target = QFile::encodeName(name).toStdString();
        error = isBareName(target) ? moveIntoFreeName(dir_fd, temporary.c_str(), target.c_str())
                                   : EINVAL;
    }
    if (error != 0) {
        unlinkat(dir_fd, temporary.c_str(), 0);
        return {first, error};
    }
    syncFolder(dir_fd, options);
    return {name, 0};
}

int rewriteScratchFileAt(int dir_fd, const QString& name, ByteView bytes) {
    const std::string target = QFile::encodeName(name).toStdString();
    if (!isBareName(target)) return EINVAL;
    SafeWriteOptions scratch;
    scratch.sync = false;
    scratch.mode = 0600;
    UniqueFd file(openat(dir_fd, target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    // Only a plain file of ours with no other name is written through; anything else is
    // replaced by a fresh file.
    if (!file.valid() || fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != geteuid() || st.st_nlink != 1)
        return writeFileAt(dir_fd, name, bytes, scratch);
    std::size_t written = 0;
    int error = 0;
    while (written < bytes.size() && error == 0) {
        const ssize_t n = pwrite(file.get(), bytes.data() + written, bytes.size() - written,
                                 static_cast<off_t>(written));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            error = errno;
        else if (n == 0)
            error = ENOSPC;
        else
            written += static_cast<std::size_t>(n);
    }
    if (error == 0 && ftruncate(file.get(), static_cast<off_t>(bytes.size())) != 0) error = errno;
    if (error == 0 && ::close(file.release()) != 0) error = errno;
    if (error != 0) {
        file.reset();
        unlinkat(dir_fd, target.c_str(), 0);
    }
    return error;
}

int writeFileSafely(const QString& path, ByteView bytes, const SafeWriteOptions& options) {
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (path.isEmpty() || name.isEmpty()) return EINVAL;
    const QByteArray folder = QFile::encodeName(info.path());
    const UniqueFd dir(open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid()) return errno;
    return writeFileAt(dir.get(), name, bytes, options);
}

}  // namespace platform
