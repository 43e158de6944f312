#include "platform/safe_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/unique_fd.h"

namespace platform {

namespace {

constexpr time_t kLockWait_s = 60;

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
// refuses an existing name. kNoSafeMove where the file system has neither (many FUSE file
// systems): the caller then writes the name itself (writeExclusively).
constexpr int kNoSafeMove = -1;
int moveIntoFreeName(int dir_fd, const char* from, const char* to) {
    if (renameat2(dir_fd, from, dir_fd, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (linkat(dir_fd, from, dir_fd, to, 0) != 0)
        return errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS ? kNoSafeMove : errno;
    unlinkat(dir_fd, from, 0);
    return 0;
}

// Creates target itself (never an existing name, never through a link) and writes bytes into
// it; a file that cannot be completed is removed again. EEXIST when the name is taken.
int writeExclusively(int dir_fd, const std::string& target, ByteView bytes,
                     const SafeWriteOptions& options) {
    UniqueFd file(openat(dir_fd, target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                         options.mode));
    if (!file.valid()) return errno;
    int error = writeAll(file.get(), bytes);
    if (error == 0 && options.sync && fsync(file.get()) != 0) error = errno;
    if (error == 0 && ::close(file.release()) != 0) error = errno;
    if (error != 0) unlinkat(dir_fd, target.c_str(), 0);
    return error;
}

// Writes bytes to a fresh hidden file beside target, checking every step; on success the
// file is complete (and flushed when asked) under the name put into temporary.
// lock receives a second descriptor of the file, which keeps it locked (flock) until the
// caller has given it its name or removed it: removeStaleTemporaries leaves it alone.
int writeTemporary(int dir_fd, const std::string& target, ByteView bytes,
                   const SafeWriteOptions& options, std::string& temporary, UniqueFd& lock) {
    UniqueFd file;
    for (int attempt = 0; attempt < 100 && !file.valid(); ++attempt) {
        temporary = temporaryName(target);
        file.reset(openat(dir_fd, temporary.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, options.mode));
        if (!file.valid() && errno != EEXIST) return errno;
    }
    if (!file.valid()) return EEXIST;
    while (flock(file.get(), LOCK_EX) != 0 && errno == EINTR) {
    }
    lock.reset(fcntl(file.get(), F_DUPFD_CLOEXEC, 0));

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

// The file's bytes become bytes, written through fd from its start; 0 or the errno.
int overwrite(int fd, ByteView bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = pwrite(fd, bytes.data() + written, bytes.size() - written,
                                 static_cast<off_t>(written));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return ENOSPC;
        written += static_cast<std::size_t>(n);
    }
    return ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 ? 0 : errno;
}

// writeInPlace's answer when target is no file it may write through.
constexpr int kNotInPlace = -1;

// Overwrites the regular file target through its own descriptor (never through a link, never
// waiting on a pipe). kNotInPlace when there is no such file that we may write.
int writeInPlace(int dir_fd, const std::string& target, ByteView bytes,
                 const SafeWriteOptions& options) {
    UniqueFd file(openat(dir_fd, target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!file.valid() || fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return kNotInPlace;
    int error = overwrite(file.get(), bytes);
    if (error == 0 && options.sync && fsync(file.get()) != 0) error = errno;
    if (error == 0 && ::close(file.release()) != 0) error = errno;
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
    UniqueFd lock;
    if (const int error = writeTemporary(dir_fd, target, bytes, options, temporary, lock);
        error != 0) {
        // A folder that takes no new file, holding a file we may write: that file is written
        // in place (not all or nothing, but the only way to save it).
        if (error == EACCES) {
            const int in_place = writeInPlace(dir_fd, target, bytes, options);
            if (in_place != kNotInPlace) return in_place;
        }
        return error;
    }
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
    UniqueFd lock;
    if (const int error = writeTemporary(dir_fd, first_target, bytes, new_file, temporary, lock);
        error != 0)
        return {first, error};
    int error = EEXIST;
    QString name = first;
    bool exclusive_writes = false;
    for (int attempt = 0; attempt <= max_attempt && error == EEXIST; ++attempt) {
        name = attempt == 0 ? first : name_for(attempt);
        const std::string target = QFile::encodeName(name).toStdString();
        if (!isBareName(target)) {
            error = EINVAL;
            break;
        }
        if (!exclusive_writes) {
            error = moveIntoFreeName(dir_fd, temporary.c_str(), target.c_str());
            exclusive_writes = error == kNoSafeMove;
        }
        if (exclusive_writes) error = writeExclusively(dir_fd, target, bytes, new_file);
    }
    if (exclusive_writes || error != 0) unlinkat(dir_fd, temporary.c_str(), 0);
    if (error != 0) return {first, error};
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
    int error = overwrite(file.get(), bytes);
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

bool isTemporaryName(std::string_view name) {
    constexpr std::string_view kSuffix = ".tmp";
    constexpr std::size_t kRandom = 8;
    // "." + at least one byte + "." + eight letters or digits + ".tmp"
    if (name.size() < 2 + 1 + kRandom + kSuffix.size() || name.front() != '.' ||
        name.substr(name.size() - kSuffix.size()) != kSuffix)
        return false;
    const std::size_t random_at = name.size() - kSuffix.size() - kRandom;
    if (name[random_at - 1] != '.') return false;
    for (const char c : name.substr(random_at, kRandom))
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

int removeStaleTemporaries(const QString& folder) {
    const UniqueFd dir(open(QFile::encodeName(folder).constData(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid()) return 0;
    DIR* listing = fdopendir(fcntl(dir.get(), F_DUPFD_CLOEXEC, 0));
    if (!listing) return 0;
    const time_t now = time(nullptr);
    int removed = 0;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (!isTemporaryName(name)) continue;
        const UniqueFd file(
            openat(dir.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st {};
        struct stat named {};
        if (!file.valid() || fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != geteuid())
            continue;
        // An empty one may be on its way to its lock; one left empty for a while is not.
        if (st.st_size == 0 && now - st.st_mtime < kLockWait_s) continue;
        // Locked: a save under way. And the name must still be the file checked.
        if (flock(file.get(), LOCK_EX | LOCK_NB) != 0 ||
            fstatat(dir.get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            named.st_dev != st.st_dev || named.st_ino != st.st_ino)
            continue;
        if (unlinkat(dir.get(), name.c_str(), 0) == 0) ++removed;
    }
    closedir(listing);
    return removed;
}

}  // namespace platform
