// The image converter: a BMP picture re-encoded as JPEG, TIFF, PNG, PPM, PGM, PBM, PCX, PICT
// or SGI with GraphicsMagick. Pictures go in and out as bytes, so no file name ever reaches
// GraphicsMagick (it would read "png:x" or "a[1].bmp" as instructions, not as names).
#pragma once

#include <QString>
#include <optional>

#include "platform/bytes.h"

namespace platform {

enum class ConvertedFormat {
    Jpeg,   // quality 75, baseline
    Tiff,   // uncompressed RGB
    Png24,  // true colour, 8 bits per channel, never a palette
    Ppm,    // binary (P6)
    Pgm,    // binary grey (P5)
    Pbm,    // binary bilevel (P4), hard threshold at mid grey
    Pcx,
    Pict,  // Apple Macintosh QuickDraw/PICT
    Sgi,
};

inline constexpr unsigned kJpegQuality = 75;

// The picture of a BMP file encoded in another format; nullopt when the bytes are not a
// picture GraphicsMagick reads or the encoder fails.
std::optional<Bytes> encodeBmp(ByteView bmp_bytes, ConvertedFormat format);
// The same into out, whose memory is reused (a save after a save then touches no fresh pages);
// false, and out empty, on failure.
bool encodeBmpInto(ByteView bmp_bytes, ConvertedFormat format, Bytes& out);

// Reads the BMP file at source_path and writes it converted to target_path. The target is
// written beside itself first and renamed into place, so a failure leaves no part file under
// the target's name. False when any step fails.
bool convertBmpFile(const QString& source_path, const QString& target_path, ConvertedFormat format);

}  // namespace platform
