// The text of an ini file, read and changed one key at a time, the way the program keeps its
// settings. Pure code over bytes.
//   - Lines end at "\n"; a "\r" before it belongs to the line end. A UTF-8 byte order mark at
//     the start is skipped.
//   - "[name]" starts a section; lines starting with ";" or "#" are comments; other lines are
//     "key=value" (the first "=" splits), and lines without "=" are kept but mean nothing.
//   - Section and key names match in any ASCII letter case, with spaces around them ignored.
//   - As in the Windows profile files, spaces and tabs around a value are not part of it
//     unless the value is put in double quotes, which are then removed. No escapes, no lists.
//   - A section may appear more than once; the first line of the key, in whichever of them,
//     holds its value.
// A change rewrites only the line of that key (after its "="), or adds one line for a new key
// at the end of its section's first appearance, or the section at the end of the text. Every
// other byte stays as it was.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::ini_text {

// The value of key in section; nullopt when the section or the key is missing.
std::optional<std::string> findValue(std::string_view text, std::string_view section,
                                     std::string_view key);

// text with key in section set to value. nullopt when value cannot be kept in one line (it
// holds a line break or a NUL byte), or the names are empty or not names.
std::optional<std::string> withValue(std::string_view text, std::string_view section,
                                     std::string_view key, std::string_view value);

}  // namespace platform::ini_text
