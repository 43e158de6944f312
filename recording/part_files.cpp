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
#include "recording/unfinished_recording.h"

namespace recording {

namespace {

constexpr std::string_view kPartSuffix = ".part";
constexpr std::size_t kRandomDigits = 8;
constexpr int kCreateAttempts = 16;
constexpr int kFreeNameAttempts = 99;
constexpr std::size_t kNameMax = 255;  // bytes in one name, on every Linux file system
constexpr std::size_t kLongestKeptExtension = 16;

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

// name cut to at most max_bytes, its extension kept, never inside a UTF-8 sequence.
std::string shortenedName(const std::string& name, std::size_t max_bytes) {
    if (name.size() <= max_bytes) return name;
    const std::size_t dot = name.rfind('.');
    std::string extension;
    if (dot != std::string::npos && dot > 0 && name.size() - dot <= kLongestKeptExtension)
        extension = name.substr(dot);
    std::size_t stem_bytes = max_bytes - extension.size();
    // A byte 10xxxxxx continues a sequence: the cut goes before its first byte.
    while (stem_bytes > 0 && (static_cast<unsigned char>(name[stem_bytes]) & 0xC0) == 0x80)
        --stem_bytes;
    return name.substr(0, stem_bytes) + extension;
}

bool parseDecimal(std::string_view digits, std::int32_t& value) {
    if (digits.empty() || digits.size() > 5 || digits.front() == '0') return false;
    value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

}  // namespace

PartFile createPartFileBeside(const std::string& target, std::int32_t width_px,
                              std::int32_t height_px) {
    const SplitPath split = splitPath(target);
    const std::string size_text = std::to_string(width_px) + "x" + std::to_string(height_px);
    // "." + NAME + "." + digits + "." + size + ".part" within one name's limit.
    const std::size_t additions = 3 + kRandomDigits + size_text.size() + kPartSuffix.size();
    const std::string name = shortenedName(split.name, kNameMax - additions);
    std::random_device random;
    PartFile part;
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        char digits[kRandomDigits + 1];
        std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(random()));
        const std::string path = split.folder + "." + name + "." + digits + "." + size_text +
                                 std::string(kPartSuffix);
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

std::optional<PartFileName> parsePartFileName(std::string_view name) {
    if (name.size() <= kPartSuffix.size() || name.front() != '.' ||
        name.substr(name.size() - kPartSuffix.size()) != kPartSuffix)
        return std::nullopt;
    std::string_view rest = name.substr(1, name.size() - 1 - kPartSuffix.size());
    PartFileName parsed;
    // ".WxH" after the digits, in the names of this version.
    const std::size_t last_dot = rest.rfind('.');
    if (last_dot != std::string_view::npos) {
        const std::string_view size = rest.substr(last_dot + 1);
        const std::size_t x = size.find('x');
        if (x != std::string_view::npos && parseDecimal(size.substr(0, x), parsed.width_px) &&
            parseDecimal(size.substr(x + 1), parsed.height_px))
            rest = rest.substr(0, last_dot);
        else
            parsed.width_px = parsed.height_px = 0;
    }
    // NAME + "." + eight hex digits, NAME not empty.
    if (rest.size() < kRandomDigits + 2 || rest[rest.size() - kRandomDigits - 1] != '.')
        return std::nullopt;
    for (const char c : rest.substr(rest.size() - kRandomDigits))
        if (!isLowerHex(c)) return std::nullopt;
    parsed.target_name = std::string(rest.substr(0, rest.size() - kRandomDigits - 1));
    return parsed;
}

bool isPartFileName(std::string_view name) {
    return parsePartFileName(name).has_value();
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
    return tail == std::string(fmt::kFileSeparatorText) + std::string(fmt::kArchiveText);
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
        const std::optional<PartFileName> parsed = parsePartFileName(name);
        if (!parsed) continue;
        // Not following a link, and not waiting on a named pipe.
        constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
        int fd = ::openat(dir_fd, name.c_str(), O_RDWR | kFlags);
        // One we may not write can still be named, when it is finished.
        if (fd < 0 && errno == EACCES) fd = ::openat(dir_fd, name.c_str(), O_RDONLY | kFlags);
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
            bool complete = holdsCompleteRecording(fd);
            bool retry_later = false;  // it could not be completed now: kept for the next start
            if (!complete && parsed->width_px > 0) {
                const CompletedRecording completion = completeUnfinishedRecording(
                    fd, parsed->width_px, parsed->height_px, status.st_mtime);
                complete = completion.completed;
                retry_later = !complete && completion.error != 0;
                if (complete) ++sweep.completed;
            }
            if (complete) {
                const std::string target = prefix + parsed->target_name;
                std::string ignored;
                if (renameNoReplace(prefix + name, target) == 0 ||
                    moveToFreeName(prefix + name, target, ignored) == 0)
                    ++sweep.restored;
            } else if (!retry_later && ::unlinkat(dir_fd, name.c_str(), 0) == 0) {
                ++sweep.removed;
            }
        }
        ::close(fd);
    }
    ::closedir(dir);
    return sweep;
}

int renameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the flag: a new link refuses an existing name just the same.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    ::unlink(from.c_str());
    return 0;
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
