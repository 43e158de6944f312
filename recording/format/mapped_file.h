// A file mapped read-only into memory. The player reads its recording through a mapping
// instead of reading it whole: opening costs nothing however long the recording is, and only
// the blocks being read occupy memory.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/bytes.h"

namespace recording::format {

class MappedFile {
  public:
    // The whole file, mapped private and read-only; nullopt with errno in *error when it
    // cannot be opened or mapped. An empty file maps to no bytes.
    static std::optional<MappedFile> open(const std::string& path, int* error = nullptr);

    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    platform::ByteView bytes() const { return {data_, size_}; }

    // Lets the process's memory drop the whole pages inside range, which must lie in bytes():
    // a read that is done with them. They stay in the page cache, and reading them again
    // brings them back.
    void release(platform::ByteView range) const;

  private:
    MappedFile(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    void unmap();

    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace recording::format
