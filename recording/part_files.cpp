#include "recording/part_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "recording/format/constants.h"

namespace recording {

namespace {

constexpr std::string_view kPartSuffix = ".part";
constexpr std::size_t kRandomDigits = 8;
constexpr int kCreateAttempts = 16;
constexpr int kFreeNameAttempts = 99;

struct SplitPath {
    std::string folder;  // with its trailing slash, or empty
    std::string name;
};

SplitPath splitPath(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {std::string(), path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

bool isLowerHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// "NAME.exe" -> "NAME(n).exe"; a name without an extension gets "(n)" at its end.
std::string numberedName(const std::string& name, int n) {
    const std::size_t dot = name.rfind('.');
    const std::string number = "(" + std::to_string(n) + ")";
    if (dot == std::string::npos || dot == 0) return name + number;
    return name.substr(0, dot) + number + name.substr(dot);
}

// Renames without ever replacing an existing name: EEXIST when to exists.
int renameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the flag: a new link refuses an existing name just the same.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    ::unlink(from.c_str());
    return 0;
}

}  // namespace

PartFile createPartFileBeside(const std::string& target) {
    const SplitPath split = splitPath(target);
    std::random_device random;
    PartFile part;
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        char digits[kRandomDigits + 1];
        std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(random()));
        const std::string path =
            split.folder + "." + split.name + "." + digits + std::string(kPartSuffix);
        // O_EXCL with O_CREAT never opens an existing file and never follows a link.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0777);
        if (fd < 0) {
            part.error = errno;
            if (part.error == EEXIST) continue;
            return part;
        }
        // Locked before its first byte: a part file that is empty may still be on its way to
        // its lock, so tidyPartFiles leaves empty ones alone. A file system without
        // locks gets an unlocked part file.
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        struct stat status {};
        if (::fstat(fd, &status) != 0) {
            part.error = errno;
            ::close(fd);
            ::unlink(path.c_str());
            return part;
        }
        part.fd = fd;
        part.path = path;
        part.error = 0;
        part.device = status.st_dev;
        part.inode = status.st_ino;
        return part;
    }
    return part;
}

bool namesPartFile(const PartFile& part) {
    struct stat named {};
    return !part.path.empty() && ::lstat(part.path.c_str(), &named) == 0 &&
           named.st_dev == part.device && named.st_ino == part.inode;
}

bool isPartFileName(std::string_view name) {
    // "." + at least one byte + "." + 8 hex digits + ".part"
    const std::size_t fixed = 1 + 1 + kRandomDigits + kPartSuffix.size();
    if (name.size() < fixed + 1 || name.front() != '.') return false;
    if (name.substr(name.size() - kPartSuffix.size()) != kPartSuffix) return false;
    const std::string_view digits =
        name.substr(name.size() - kPartSuffix.size() - kRandomDigits, kRandomDigits);
    for (const char c : digits)
        if (!isLowerHex(c)) return false;
    return name[name.size() - kPartSuffix.size() - kRandomDigits - 1] == '.';
}

bool holdsCompleteRecording(int fd) {
    namespace fmt = format;
    const std::size_t tail_size = fmt::kSeparatorSize + fmt::kArchiveText.size();
    struct stat status {};
    if (::fstat(fd, &status) != 0 || status.st_size < static_cast<off_t>(tail_size)) return false;
    std::string tail(tail_size, '\0');
    if (::pread(fd, tail.data(), tail_size, status.st_size - static_cast<off_t>(tail_size)) !=
        static_cast<ssize_t>(tail_size))
        return false;
    return tail == std::string(fmt::kFileSeparatorText) + std::string(fmt::kArchiveText) ||
           tail == std::string(fmt::kFileSeparatorText) + std::string(fmt::kClassicArchiveText);
}

PartFileSweep tidyPartFiles(const std::string& folder) {
    PartFileSweep sweep;
    const int dir_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) return sweep;
    DIR* dir = ::fdopendir(dir_fd);
    if (!dir) {
        ::close(dir_fd);
        return sweep;
    }
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!isPartFileName(name)) continue;
        // Not following a link, and not waiting on a named pipe.
        const int fd =
            ::openat(dir_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat status {};
        const bool ours = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                          status.st_uid == ::geteuid() && status.st_size > 0;
        struct stat named {};
        // The lock is free only when no recorder has the file open; and the name must still
        // be the file that was checked (not one put there since).
        if (ours && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dir_fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == status.st_dev && named.st_ino == status.st_ino) {
            if (holdsCompleteRecording(fd)) {
                // ".NAME.XXXXXXXX.part" was written for "NAME".
                const std::string target =
                    prefix + name.substr(1, name.size() - 2 - kRandomDigits - kPartSuffix.size());
                std::string ignored;
                if (renameNoReplace(prefix + name, target) == 0 ||
                    moveToFreeName(prefix + name, target, ignored) == 0)
                    ++sweep.restored;
            } else if (::unlinkat(dir_fd, name.c_str(), 0) == 0) {
                ++sweep.removed;
            }
        }
        ::close(fd);
    }
    ::closedir(dir);
    return sweep;
}

int moveToFreeName(const std::string& part_path, const std::string& target,
                   std::string& final_path) {
    const SplitPath split = splitPath(target);
    int error = 0;
    for (int n = 1; n <= kFreeNameAttempts; ++n) {
        const std::string candidate = split.folder + numberedName(split.name, n);
        error = renameNoReplace(part_path, candidate);
        if (error == 0) {
            final_path = candidate;
            return 0;
        }
        if (error != EEXIST) break;  // a folder that takes no name takes no other either
    }
    return error;
}

}  // namespace recording
