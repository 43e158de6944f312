/*
 * Writes and reads the 54-byte snapshot header and turns top-down 32-bit pixel rows into bottom-up
 * 24-bit snapshot rows. blankSnapshot and fromBgrx size their buffer with fileSize and then write
 * through writeHeader, so the header and the buffer agree on the stride. For incoming files,
 * readHeader reads the 40-byte info layout only. declaredPicture also handles the 12-byte core
 * header and reads the coding. holdsAllPixelData uses it, together with rleStreamIsWhole for
 * run-length codings, to refuse files whose pixel data falls short.
 */
#include "platform/bmp.h"

#include <cstring>

namespace platform::bmp {

void writeHeader(std::uint8_t* out, std::int32_t width_px, std::int32_t height_px) {
    // Stride times height. For example, a 5 x 2 picture has 5*3=15 rounded up to 16, giving 32
    // bytes of pixel data and a file size of 86.
    const auto image_size = static_cast<std::uint32_t>(rowStride(width_px) * height_px);
    // Zeroing first leaves every field not written below at 0, including the reserved words, the
    // compression (none) and the palette counts.
    std::memset(out, 0, kHeaderSize);
    out[0] = 'B';
    out[1] = 'M';
    writeLe32(out + 2, static_cast<std::uint32_t>(kHeaderSize) + image_size);
    // Pixels start right after the 14-byte file header and the 40-byte info header, whose size is
    // stored at offset 14.
    writeLe32(out + 10, static_cast<std::uint32_t>(kHeaderSize));
    writeLe32(out + 14, 40);
    writeLe32(out + 18, static_cast<std::uint32_t>(width_px));
    writeLe32(out + 22, static_cast<std::uint32_t>(height_px));
    writeLe16(out + 26, 1);
    writeLe16(out + 28, 24);
    writeLe32(out + 34, image_size);
    // 3780 pixels per metre is 96 dpi, what screen snapshots usually carry.
    writeLe32(out + 38, 3780);
    writeLe32(out + 42, 3780);
}

Bytes blankSnapshot(std::int32_t width_px, std::int32_t height_px) {
    // A negative size becomes an empty picture: only the 54-byte header, declaring 0.
    if (width_px < 0) width_px = 0;
    if (height_px < 0) height_px = 0;
    Bytes out(fileSize(width_px, height_px), 0);
    writeHeader(out.data(), width_px, height_px);
    return out;
}

void fillFromBgrx(std::uint8_t* snapshot, const std::uint8_t* pixels, std::int32_t width_px,
                  std::int32_t height_px, std::size_t bytes_per_line) {
    writeHeader(snapshot, width_px, height_px);
    const std::size_t stride = rowStride(width_px);
    // Padding bytes per row: width 5 has stride 16 and 1 pad byte, while width 4 has stride 12 and
    // none.
    const std::size_t pad = stride - static_cast<std::size_t>(width_px) * 3;
    std::uint8_t* dst = snapshot + kHeaderSize;
    for (std::int32_t stored = 0; stored < height_px; ++stored) {
        // Stored row 0 is the bottom row, so it reads source line height-1. Lines are stepped by
        // bytes_per_line, which may exceed width*4.
        const std::uint8_t* src =
            pixels + bytes_per_line * static_cast<std::size_t>(height_px - 1 - stored);
        for (std::int32_t x = 0; x < width_px; ++x) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            dst += 3;
            // The fourth byte of each source pixel is skipped.
            src += 4;
        }
        for (std::size_t i = 0; i < pad; ++i) *dst++ = 0;
    }
}

Bytes fromBgrx(const std::uint8_t* pixels, std::int32_t width_px, std::int32_t height_px,
               std::size_t bytes_per_line) {
    // Left unfilled because fillFromBgrx writes every byte: the header, each row's pixels and its
    // padding.
    Bytes out(fileSize(width_px, height_px));
    fillFromBgrx(out.data(), pixels, width_px, height_px, bytes_per_line);
    return out;
}

std::optional<Header> readHeader(ByteView file) {
    // The fields are read at their positions in the 40-byte info header, without looking at its
    // size field.
    if (file.size() < kHeaderSize || file[0] != 'B' || file[1] != 'M') return std::nullopt;
    Header h;
    h.pixel_offset = readLe32(file.data() + 10);
    h.width_px = static_cast<std::int32_t>(readLe32(file.data() + 18));
    h.height_px = static_cast<std::int32_t>(readLe32(file.data() + 22));
    h.bits_per_pixel = readLe16(file.data() + 28);
    return h;
}

namespace {

constexpr std::uint32_t kCoreHeaderSize = 12;  // the old OS/2 header: 16-bit sizes
constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

// Walks a run-length stream from its first byte: true when its runs give every pixel of the
// picture, row by row, before the bytes or the end marker (0, 1) end it. A move (0, 2), a line
// ended early or a run past the end of its row leaves pixels that no run gives, which the
// decoder would leave as the memory happened to be. Absolute runs are padded to 16 bits.
bool rleStreamIsWhole(ByteView stream, bool four_bits, std::uint64_t width_px, std::uint64_t rows) {
    std::uint64_t x = 0, y = 0;
    std::size_t at = 0;
    // Every pixel is given once all rows have ended, or once the last row is full with no
    // end-of-line after it. For a 4 x 2 picture, "4 v, 0 0, 4 v" followed by the end of the bytes
    // counts as whole.
    const auto allGiven = [&] { return y == rows || (y + 1 == rows && x == width_px); };
    // The loop stops when the bytes run out or every row has ended; both cases fall to allGiven.
    while (at + 2 <= stream.size() && y < rows) {
        const std::uint8_t count = stream[at];
        const std::uint8_t value = stream[at + 1];
        at += 2;
        if (count != 0) {  // a run of count pixels
            x += count;
            if (x > width_px) return false;
            continue;
        }
        if (value == 0) {  // the end of a line
            if (x != width_px) return false;
            x = 0;
            ++y;
            continue;
        }
        if (value == 1) return allGiven();                                // the end of the picture
        if (value == 2) return false;                                     // a move skips pixels
        // An absolute run of value pixels takes value bytes at 8 bits, or half as many rounded up
        // at 4 bits. For example, 5 pixels at 4 bits take 3 bytes, padded to 4.
        const std::size_t bytes = four_bits ? (value + 1u) / 2u : value;  // absolute run
        at += (bytes + 1u) / 2u * 2u;
        if (at > stream.size()) return false;
        x += value;
        if (x > width_px) return false;
    }
    return allGiven();
}

}  // namespace

std::optional<DeclaredPicture> declaredPicture(ByteView file) {
    // The 14-byte file header plus the 4-byte info size field are needed to tell the header kinds
    // apart.
    if (file.size() < kFileHeaderSize + 4 || file[0] != 'B' || file[1] != 'M') return std::nullopt;
    const std::uint32_t info_size = readLe32(file.data() + kFileHeaderSize);
    DeclaredPicture picture;
    picture.pixel_offset = readLe32(file.data() + 10);
    // The core header holds width, height and bit count as unsigned 16-bit fields at offsets 18,
    // 20 and 24; its coding stays 0.
    if (info_size == kCoreHeaderSize) {
        if (file.size() < kFileHeaderSize + kCoreHeaderSize) return std::nullopt;
        picture.width_px = readLe16(file.data() + 18);
        picture.height_px = readLe16(file.data() + 20);
        picture.bits_per_pixel = readLe16(file.data() + 24);
        return picture;
    }
    // Any info header of 40 bytes or more is read by its first 40 bytes, so a size between 13 and
    // 39 is refused.
    if (info_size < 40 || file.size() < kFileHeaderSize + 40) return std::nullopt;
    picture.width_px = static_cast<std::int32_t>(readLe32(file.data() + 18));
    picture.height_px = static_cast<std::int32_t>(readLe32(file.data() + 22));
    picture.bits_per_pixel = readLe16(file.data() + 28);
    picture.coding = readLe32(file.data() + 30);
    return picture;
}

bool holdsAllPixelData(ByteView file) {
    const std::optional<DeclaredPicture> picture = declaredPicture(file);
    // A width of 0 or below, a height of 0, or a pixel offset past the end of the file gives false
    // at once.
    if (!picture || picture->width_px <= 0 || picture->height_px == 0 ||
        picture->pixel_offset > file.size())
        return false;
    const std::uint64_t rows = static_cast<std::uint64_t>(
        picture->height_px < 0 ? -picture->height_px : picture->height_px);
    const ByteView pixels = file.subspan(picture->pixel_offset);
    switch (picture->coding) {
        case kRgb:
        case kBitFields:
        case kAlphaBitFields: {
            // Rows are padded to 32 bits. At 24 bits and width 5 this is (120+31)/32*4 = 16 bytes.
            const std::uint64_t row_bytes =
                (static_cast<std::uint64_t>(picture->width_px) * picture->bits_per_pixel + 31) /
                32 * 4;
            // Comparing by division keeps a huge declared height from overflowing. A row size of 0
            // (0 bits per pixel) is refused.
            return row_bytes != 0 && rows <= pixels.size() / row_bytes;
        }
        case kRle8:
        case kRle4:
            return rleStreamIsWhole(pixels, picture->coding == kRle4,
                                    static_cast<std::uint64_t>(picture->width_px), rows);
        default:
            return true;
    }
}

}  // namespace platform::bmp
