// Reads from a file mapping that survive the file shrinking under it. A mapped page past the
// file's new end raises SIGBUS when touched; every read the reader makes of a mapping goes
// through these two calls, which turn that signal into a plain failure on the reading thread.
// On memory that is not a mapping they cost a few instructions more than memcpy and memmem.
#pragma once

#include <cstddef>
#include <cstdint>

namespace recording::format {

// Copies count bytes from `from` to `to`; false when a page of `from` could not be read.
bool guardedCopy(std::uint8_t* to, const std::uint8_t* from, std::size_t count);

// The first occurrence of the needle in the haystack, as memmem; *found is nullptr when there
// is none. False when a page of the haystack could not be read.
bool guardedFind(const std::uint8_t* haystack, std::size_t haystack_size, const char* needle,
                 std::size_t needle_size, const std::uint8_t** found);

// The first byte equal to `byte`, as memchr; *found is nullptr when there is none. False when
// a page could not be read.
bool guardedFindByte(const std::uint8_t* haystack, std::size_t haystack_size, std::uint8_t byte,
                     const std::uint8_t** found);

}  // namespace recording::format
