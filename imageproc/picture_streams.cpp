#include "imageproc/picture_streams.h"

#include <cstring>

namespace imageproc {

namespace {

constexpr std::uint8_t kMarker = 0xFF;
constexpr std::uint8_t kStartOfImage = 0xD8;
constexpr std::uint8_t kEndOfImage = 0xD9;
constexpr std::uint8_t kStartOfScan = 0xDA;

// Markers without a length: TEM and the restart markers RST0..RST7.
bool standsAlone(std::uint8_t marker) {
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

// From the first byte of coded data after a start of scan: the position of the next marker
// that is not a stuffed 0xFF (FF 00) or a restart marker, or size when there is none.
std::size_t nextMarkerAfterScan(platform::ByteView file, std::size_t at) {
    for (; at + 1 < file.size(); ++at) {
        if (file[at] != kMarker) continue;
        const std::uint8_t next = file[at + 1];
        if (next == 0x00 || next == kMarker || (next >= 0xD0 && next <= 0xD7)) continue;
        return at;
    }
    return file.size();
}

// GIF data sub-blocks from at: each a length byte and that many bytes, up to an empty one.
// The position after the empty block, or 0 when the file ends first.
std::size_t skipSubBlocks(platform::ByteView file, std::size_t at) {
    while (at < file.size()) {
        const std::size_t length = file[at];
        ++at;
        if (length == 0) return at;
        at += length;
    }
    return 0;
}

std::size_t colourTableBytes(std::uint8_t flags) {
    return (flags & 0x80) ? 3u * (std::size_t{2} << (flags & 0x07)) : 0u;
}

}  // namespace

bool looksLikeJpeg(platform::ByteView file) {
    return file.size() >= 3 && file[0] == kMarker && file[1] == kStartOfImage && file[2] == kMarker;
}

bool looksLikeGif(platform::ByteView file) {
    return file.size() >= 6 && (std::memcmp(file.data(), "GIF87a", 6) == 0 ||
                                std::memcmp(file.data(), "GIF89a", 6) == 0);
}

bool jpegReachesItsEnd(platform::ByteView file) {
    if (!looksLikeJpeg(file)) return false;
    std::size_t at = 2;
    while (at + 1 < file.size()) {
        if (file[at] != kMarker) return false;
        const std::uint8_t marker = file[at + 1];
        if (marker == kMarker) {  // fill byte before a marker
            ++at;
            continue;
        }
        if (marker == kEndOfImage) return true;
        if (standsAlone(marker)) {
            at += 2;
            continue;
        }
        if (at + 4 > file.size()) return false;
        const std::size_t length = std::size_t{file[at + 2]} << 8 | file[at + 3];
        if (length < 2 || at + 2 + length > file.size()) return false;
        at += 2 + length;
        if (marker == kStartOfScan) at = nextMarkerAfterScan(file, at);
    }
    return false;
}

bool gifReachesItsEnd(platform::ByteView file) {
    constexpr std::size_t kScreenDescriptorEnd = 13;  // signature, then 7 bytes
    constexpr std::size_t kImageDescriptorSize = 10;  // 0x2C and 9 bytes
    if (!looksLikeGif(file) || file.size() < kScreenDescriptorEnd) return false;
    std::size_t at = kScreenDescriptorEnd + colourTableBytes(file[10]);
    while (at < file.size()) {
        switch (file[at]) {
            case 0x3B:  // trailer
                return true;
            case 0x21:  // extension: its label, then sub-blocks
                at = at + 2 <= file.size() ? skipSubBlocks(file, at + 2) : 0;
                break;
            case 0x2C: {  // image: descriptor, local colour table, code size, sub-blocks
                if (at + kImageDescriptorSize > file.size()) return false;
                const std::size_t data = at + kImageDescriptorSize +
                                         colourTableBytes(file[at + kImageDescriptorSize - 1]) + 1;
                at = data <= file.size() ? skipSubBlocks(file, data) : 0;
                break;
            }
            default:
                return false;
        }
        if (at == 0) return false;
    }
    return false;
}

}  // namespace imageproc
