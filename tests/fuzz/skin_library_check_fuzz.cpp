// libFuzzer target for the check made before the skin kit library is loaded: whatever lies
// under the library's name and whatever it holds, the check ends at once (a named pipe is not
// waited on) and lets through only a regular file of ours that nobody else can write, never a
// link, a pipe or a folder. Nothing is loaded here.
//   Byte 0 picks what lies under the name: 0 a file (0644), 1 a file writable by the group,
//   2 a link to a file (0644), 3 a named pipe, 4 a folder; the rest is the file's bytes.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/native_library.h"

namespace {

const std::string& scratchFolder() {
    static const std::string folder = [] {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/qh-skin-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) abort();
        return pattern;
    }();
    return folder;
}

bool writeFile(const std::string& path, const std::uint8_t* data, std::size_t size, mode_t mode) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return false;
    const bool written = write(fd, data, size) == static_cast<ssize_t>(size);
    fchmod(fd, mode);
    close(fd);
    return written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int kind = data[0] % 5;
    const std::string name = scratchFolder() + "/SkinH_EL.dll";
    const std::string target = scratchFolder() + "/target.so";
    unlink(name.c_str());
    rmdir(name.c_str());
    bool made = false;
    switch (kind) {
        case 0:
        case 1:
            made = writeFile(name, data + 1, size - 1, kind == 0 ? 0644 : 0664);
            break;
        case 2:
            made = writeFile(target, data + 1, size - 1, 0644) &&
                   symlink(target.c_str(), name.c_str()) == 0;
            break;
        case 3:
            made = mkfifo(name.c_str(), 0600) == 0;
            break;
        default:
            made = mkdir(name.c_str(), 0700) == 0;
            break;
    }
    if (!made) abort();
    const platform::UniqueFd checked =
        platform::openCheckedLibrary(QFile::decodeName(name.c_str()));
    if (kind != 0 && checked.valid()) __builtin_trap();
    return 0;
}
