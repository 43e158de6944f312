#include "platform/native_library.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

namespace {

bool isOursAlone(const struct stat& st) {
    const bool owner_trusted = st.st_uid == geteuid() || st.st_uid == 0;
    return S_ISREG(st.st_mode) && owner_trusted && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool readAt(int fd, void* into, std::size_t size, std::uint64_t offset) {
    return pread(fd, into, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
}

// The loader maps a library's segments straight from the file, and touching a mapped page past
// the end of the file stops the program (SIGBUS). So a cut-short library, such as a half-copied
// file, is refused here: it must be a shared object of this machine whose loaded segments all
// lie inside the file.
bool holdsWholeSharedObject(int fd, std::uint64_t file_size) {
    ElfW(Ehdr) header{};
    if (!readAt(fd, &header, sizeof header, 0)) return false;
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) ||
        header.e_type != ET_DYN || header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0)
        return false;
    const std::uint64_t table_size = std::uint64_t{header.e_phnum} * sizeof(ElfW(Phdr));
    if (header.e_phoff > file_size || table_size > file_size - header.e_phoff) return false;
    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    if (!readAt(fd, segments.data(), table_size, header.e_phoff)) return false;
    for (const ElfW(Phdr) & segment : segments) {
        if (segment.p_type != PT_LOAD) continue;
        if (segment.p_offset > file_size || segment.p_filesz > file_size - segment.p_offset)
            return false;
    }
    return true;
}

// Libraries loaded so far, by the identity of their file. Each is loaded once, through the
// descriptor that was checked, and that descriptor stays open: the loader remembers the
// library under its "/proc/self/fd/N" name, which must never come to name another file.
struct LoadedLibrary {
    dev_t device;
    ino_t inode;
    void* handle;
};
std::mutex g_loaded_mutex;
std::vector<LoadedLibrary> g_loaded;

// fd: a library that passed openCheckedLibrary; taken over.
void* loadChecked(int fd, const struct stat& st) {
    const std::lock_guard<std::mutex> lock(g_loaded_mutex);
    for (const LoadedLibrary& library : g_loaded) {
        if (library.device == st.st_dev && library.inode == st.st_ino) {
            close(fd);
            return library.handle;
        }
    }
    const std::string by_descriptor = "/proc/self/fd/" + std::to_string(fd);
    void* handle = dlopen(by_descriptor.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        dlerror();  // the reason is not reported; clear it for the next caller
        close(fd);
        return nullptr;
    }
    g_loaded.push_back({st.st_dev, st.st_ino, handle});
    return handle;
}

bool writeAll(int fd, ByteView bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

#ifdef MFD_EXEC
constexpr unsigned kMemfdExec = MFD_EXEC;
#else
constexpr unsigned kMemfdExec = 0x0010U;  // Linux 6.3; older C libraries do not name it
#endif
#ifdef MFD_NOEXEC_SEAL
constexpr unsigned kMemfdNoexecSeal = MFD_NOEXEC_SEAL;
#else
constexpr unsigned kMemfdNoexecSeal = 0x0008U;  // Linux 6.3, as above
#endif

// Libraries loaded from bytes, by the address of their bytes. Their anonymous files stay open
// for the same reason as above.
struct EmbeddedLibrary {
    const std::uint8_t* bytes;
    void* handle;
};
std::mutex g_embedded_mutex;
std::vector<EmbeddedLibrary> g_embedded;

void* loadEmbedded(ByteView library, const char* label) {
    const std::lock_guard<std::mutex> lock(g_embedded_mutex);
    for (const EmbeddedLibrary& loaded : g_embedded)
        if (loaded.bytes == library.data()) return loaded.handle;
    // Kernels that make anonymous files non-executable by default (vm.memfd_noexec) need the
    // request spelled out; older kernels do not know the flag and refuse it.
    int fd = memfd_create(label, MFD_CLOEXEC | MFD_ALLOW_SEALING | kMemfdExec);
    if (fd < 0 && errno == EINVAL) fd = memfd_create(label, MFD_CLOEXEC | MFD_ALLOW_SEALING);
    // Kernels that forbid executable anonymous files (vm.memfd_noexec=2) refuse the request:
    // the loader maps a sealed non-executable one all the same (it opens the file, and the
    // file's mode does not govern mapping it).
    if (fd < 0 && errno == EACCES)
        fd = memfd_create(label, MFD_CLOEXEC | MFD_ALLOW_SEALING | kMemfdNoexecSeal);
    if (fd < 0) return nullptr;
    // Sealed before loading: from here on the file can neither change nor shrink, so what the
    // loader maps is what the program carries.
    constexpr int kSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL;
    void* handle = nullptr;
    if (writeAll(fd, library) && fcntl(fd, F_ADD_SEALS, kSeals) == 0 &&
        holdsWholeSharedObject(fd, library.size())) {
        const std::string by_descriptor = "/proc/self/fd/" + std::to_string(fd);
        handle = dlopen(by_descriptor.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (handle == nullptr) {
        dlerror();
        close(fd);
        return nullptr;
    }
    g_embedded.push_back({library.data(), handle});
    return handle;
}

}  // namespace

void* embeddedLibraryFunction(ByteView library, const char* label, const char* name) {
    void* handle = loadEmbedded(library, label);
    if (handle == nullptr) return nullptr;
    void* function = dlsym(handle, name);
    if (function == nullptr) dlerror();
    return function;
}

UniqueFd openCheckedLibrary(const QString& path) {
    // A link is not followed (it could lead anywhere), and opening never waits: a named pipe
    // under the library's name would otherwise hold the program before its window appears.
    UniqueFd fd(
        open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd.valid() || fstat(fd.get(), &st) != 0 || !isOursAlone(st) ||
        !holdsWholeSharedObject(fd.get(), static_cast<std::uint64_t>(st.st_size)))
        return {};
    return fd;
}

void* libraryFunction(const QString& path, const char* name) {
    // The checked file is the one loaded: the loader reads it through this descriptor, so a
    // file swapped in under the same name after the check is never seen.
    UniqueFd fd = openCheckedLibrary(path);
    if (!fd.valid()) return nullptr;
    struct stat st {};
    if (fstat(fd.get(), &st) != 0) return nullptr;
    void* library = loadChecked(fd.release(), st);
    if (library == nullptr) return nullptr;
    void* function = dlsym(library, name);
    if (function == nullptr) dlerror();
    return function;
}

}  // namespace platform
