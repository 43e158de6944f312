/*
 * Splits the text into classified lines on each call. locate then walks those lines to find the
 * key and the place where a new key would go. findValue slices the value out of the original text,
 * and withValue rebuilds the text around the same byte offsets.
 */
#include "platform/ini_text.h"

#include <vector>

namespace platform::ini_text {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

// One line of the text: where it starts, its content (without the line end) and where the
// next line starts.
struct Line {
    std::size_t begin = 0;
    std::size_t content_end = 0;  // before "\r\n" or "\n"
    std::size_t end = 0;          // after the line end
    enum class Kind { Other, Section, Key } kind = Kind::Other;
    std::string_view name;   // the section's or the key's name, trimmed
    std::size_t equals = 0;  // position of the "=" of a key line
};

std::vector<Line> splitLines(std::string_view text) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    // The byte order mark is skipped so it never becomes part of the first name, but withValue
    // still copies it because the first line's begin is 3.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;
    while (pos < text.size()) {
        Line line;
        line.begin = pos;
        const std::size_t newline = text.find('\n', pos);
        line.end = newline == std::string_view::npos ? text.size() : newline + 1;
        line.content_end = newline == std::string_view::npos ? text.size() : newline;
        // For "a=1\r\n" at 0, end is 5 and content_end drops from 4 to 3, so the "\r" is never
        // part of a value.
        if (line.content_end > line.begin && text[line.content_end - 1] == '\r') --line.content_end;
        const std::string_view content = text.substr(line.begin, line.content_end - line.begin);
        const std::string_view stripped = trimmed(content);
        if (!stripped.empty() && stripped.front() == '[') {
            const std::size_t close = stripped.find(']');
            if (close != std::string_view::npos) {
                line.kind = Line::Kind::Section;
                // Text after the first "]" is ignored, so "[ main ] x" names section "main"; a "["
                // line with no "]" stays Other.
                line.name = trimmed(stripped.substr(1, close - 1));
            }
        } else if (!stripped.empty() && stripped.front() != ';' && stripped.front() != '#') {
            // The search runs in the untrimmed content so that equals is an offset within the
            // line; the first "=" splits, so "a=b=c" has key "a" and value "b=c".
            const std::size_t equals = content.find('=');
            if (equals != std::string_view::npos) {
                line.name = trimmed(content.substr(0, equals));
                if (!line.name.empty()) {
                    line.kind = Line::Kind::Key;
                    line.equals = line.begin + equals;
                }
            }
        }
        lines.push_back(line);
        pos = line.end;
    }
    return lines;
}

// Where key lies in section: the first key line, and the last key line (or the header) of the
// section's first appearance, for a key that is not there yet.
struct Place {
    const Line* key = nullptr;
    const Line* section_end = nullptr;
};

Place locate(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
    Place place;
    bool inside = false;
    bool first_appearance = false;
    for (const Line& line : lines) {
        if (line.kind == Line::Kind::Section) {
            inside = sameName(line.name, section);
            // Only the first header that names the section sets section_end. Later headers of the
            // same section are still searched for the key but never move the insertion point.
            first_appearance = inside && place.section_end == nullptr;
            if (first_appearance) place.section_end = &line;
        } else if (inside && line.kind == Line::Kind::Key) {
            // section_end moves to each key line of the first appearance, so a new key goes after
            // the last one, ahead of any trailing comments or blank lines.
            if (first_appearance) place.section_end = &line;
            if (sameName(line.name, key)) {
                place.key = &line;
                return place;
            }
        }
    }
    return place;
}

std::string_view valueOf(std::string_view text, const Line& line) {
    std::string_view value =
        trimmed(text.substr(line.equals + 1, line.content_end - line.equals - 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return value;
}

// The value as it is written after "=": in quotes when reading would otherwise lose spaces at
// its ends or a pair of quotes around it.
std::string encodedValue(std::string_view value) {
    const bool needs_quotes =
        !value.empty() && (isBlank(value.front()) || isBlank(value.back()) ||
                           (value.size() >= 2 && value.front() == '"' && value.back() == '"'));
    return needs_quotes ? "\"" + std::string(value) + "\"" : std::string(value);
}

bool isName(std::string_view name) {
    // A name is refused when splitLines would read it back differently: blanks around it, a line
    // break, NUL, "=", a bracket, or a leading comment sign.
    if (name.empty() || trimmed(name) != name) return false;
    for (char c : name)
        if (c == '\n' || c == '\r' || c == '\0' || c == '=' || c == '[' || c == ']') return false;
    return name.front() != ';' && name.front() != '#';
}

}  // namespace

std::optional<std::string> findValue(std::string_view text, std::string_view section,
                                     std::string_view key) {
    const std::vector<Line> lines = splitLines(text);
    const Place place = locate(lines, section, key);
    if (place.key == nullptr) return std::nullopt;
    return std::string(valueOf(text, *place.key));
}

std::optional<std::string> withValue(std::string_view text, std::string_view section,
                                     std::string_view key, std::string_view value) {
    if (!isName(section) || !isName(key)) return std::nullopt;
    // The explicit length 3 keeps the NUL byte in the set; a view built from the literal alone
    // would end before it.
    if (value.find_first_of(std::string_view("\n\r\0", 3)) != std::string_view::npos)
        return std::nullopt;
    const std::vector<Line> lines = splitLines(text);
    const Place place = locate(lines, section, key);
    const std::string encoded = encodedValue(value);
    // New lines end the way the text's first line does.
    const std::string line_end =
        !lines.empty() && lines.front().end > lines.front().content_end + 1 ? "\r\n" : "\n";

    std::string out;
    if (place.key != nullptr) {
        out.reserve(text.size() + encoded.size());
        // This keeps everything up to and including the old "=", then adds the encoded value and
        // the old line end onward, so the key's spelling and spacing before "=" survive.
        out.append(text.substr(0, place.key->equals + 1));
        out.append(encoded);
        out.append(text.substr(place.key->content_end));
        return out;
    }
    const std::string key_line = std::string(key) + "=" + encoded + line_end;
    if (place.section_end != nullptr) {
        const Line& after = *place.section_end;
        out.append(text.substr(0, after.end));
        // A header or key line is never empty, so after.end - 1 is in range. When that line is the
        // text's unterminated last line, a line end is added first.
        if (text[after.end - 1] != '\n') out.append(line_end);  // the text's last line
        out.append(key_line);
        out.append(text.substr(after.end));
        return out;
    }
    out.append(text);
    if (!text.empty() && text.back() != '\n') out.append(line_end);
    out.append("[").append(section).append("]").append(line_end).append(key_line);
    return out;
}

}  // namespace platform::ini_text
