// libFuzzer target for config.ini's text: whatever the bytes, reading a key ends in a value
// or none, and writing a key gives a text in which that key reads back as written, every
// other key reads as before, and writing it again changes nothing.
//   Byte 0 picks the section and the key, byte 1 the length of the value that follows; the
//   rest is the file's text.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ini_text.h"

namespace {

namespace ini = platform::ini_text;

constexpr std::array<std::string_view, 3> kSections{"Save", "sAVE", "Other"};
constexpr std::array<std::string_view, 4> kKeys{"Method", "path", "MODE", "x"};

void check(bool holds) {
    if (!holds) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::string_view section = kSections[data[0] % kSections.size()];
    const std::string_view key = kKeys[(data[0] / kSections.size()) % kKeys.size()];
    const std::size_t value_size = std::min<std::size_t>(data[1], size - 2);
    const std::string_view value(reinterpret_cast<const char*>(data) + 2, value_size);
    const std::string_view text(reinterpret_cast<const char*>(data) + 2 + value_size,
                                size - 2 - value_size);

    const auto changed = ini::withValue(text, section, key, value);
    if (!changed) {
        check(value.find_first_of(std::string_view("\n\r\0", 3)) != std::string_view::npos);
        return 0;
    }
    check(ini::findValue(*changed, section, key) == std::string(value));
    for (std::string_view other_section : kSections) {
        for (std::string_view other_key : kKeys) {
            const bool same =
                other_key == key && (other_section == "Other") == (section == "Other");
            if (!same)
                check(ini::findValue(*changed, other_section, other_key) ==
                      ini::findValue(text, other_section, other_key));
        }
    }
    check(ini::withValue(*changed, section, key, value) == *changed);
    // Only bytes were added or one line's value replaced: the text's start and end stay.
    std::size_t prefix = 0;
    while (prefix < text.size() && prefix < changed->size() && text[prefix] == (*changed)[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < text.size() - prefix && suffix < changed->size() - prefix &&
           text[text.size() - 1 - suffix] == (*changed)[changed->size() - 1 - suffix])
        ++suffix;
    const std::string_view replaced = text.substr(prefix, text.size() - prefix - suffix);
    check(replaced.find('\n') == std::string_view::npos);
    return 0;
}
