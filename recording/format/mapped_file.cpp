/*
 * Maps a regular file read-only and private, owning the mapping until it is moved from or
 * destroyed. release returns the whole pages inside a range to the kernel.
 */
#include "recording/format/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

namespace recording::format {

std::optional<MappedFile> MappedFile::open(const std::string& path, int* error) {
    const auto fail = [&](int number) -> std::optional<MappedFile> {
        if (error) *error = number;
        return std::nullopt;
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int number = errno != 0 ? errno : EINVAL;
        ::close(fd);
        // A file that is not regular is reported as EINVAL, whatever errno holds.
        return fail(S_ISREG(info.st_mode) ? number : EINVAL);
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    // mmap refuses a length of zero, so an empty file gets a null mapping of size 0.
    if (size == 0) {
        ::close(fd);
        return MappedFile(nullptr, 0);
    }
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // errno is read before close, which may overwrite it.
    const int map_error = errno;
    ::close(fd);  // the mapping keeps the file
    if (data == MAP_FAILED) return fail(map_error);
    return MappedFile(static_cast<const std::uint8_t*>(data), size);
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        unmap();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

MappedFile::~MappedFile() {
    unmap();
}

void MappedFile::unmap() {
    if (data_) ::munmap(const_cast<std::uint8_t*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
}

void MappedFile::release(platform::ByteView range) const {
    // Ranges not wholly inside the mapping are ignored.
    if (range.empty() || range.data() < data_ || range.data() + range.size() > data_ + size_)
        return;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(range.data());
    // Only pages wholly inside the range are released: with 4096-byte pages and a range from 5000
    // to 13000, first is 8192 and last is 12288, so one page goes and the partial pages at both
    // ends stay.
    const std::uintptr_t first = (begin + page - 1) / page * page;
    const std::uintptr_t last = (begin + range.size()) / page * page;
    if (first < last) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

}  // namespace recording::format
