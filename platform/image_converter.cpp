#include "platform/image_converter.h"

#include <Magick++.h>

#include <QFile>
#include <mutex>

#include "platform/bmp.h"
#include "platform/paths.h"

namespace platform {

namespace {

void initializeMagickOnce() {
    static std::once_flag once;
    std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
}

// GraphicsMagick's coder for each format; "PNG24" keeps a picture of few colours from
// becoming a palette PNG.
const char* coderName(ConvertedFormat format) {
    switch (format) {
        case ConvertedFormat::Jpeg:
            return "JPEG";
        case ConvertedFormat::Tiff:
            return "TIFF";
        case ConvertedFormat::Png24:
            return "PNG24";
        case ConvertedFormat::Ppm:
            return "PPM";
        case ConvertedFormat::Pgm:
            return "PGM";
        case ConvertedFormat::Pbm:
            return "PBM";
        case ConvertedFormat::Pcx:
            return "PCX";
        case ConvertedFormat::Pict:
            return "PICT";
        case ConvertedFormat::Sgi:
            return "SGI";
    }
    return "";
}

std::optional<Magick::Blob> encode(const std::uint8_t* bmp_data, std::size_t bmp_size,
                                   ConvertedFormat format) {
    // GraphicsMagick would decode any format it recognises; only a BMP is a source here.
    if (!bmp::readHeader(ByteView(bmp_data, bmp_size))) return std::nullopt;
    initializeMagickOnce();
    try {
        Magick::Image image;
        image.quiet(true);  // warnings (an odd header field) are no reason to fail
        image.magick("BMP");
        image.read(Magick::Blob(bmp_data, bmp_size));
        switch (format) {
            case ConvertedFormat::Jpeg:
                image.quality(kJpegQuality);
                image.interlaceType(Magick::NoInterlace);
                break;
            case ConvertedFormat::Tiff:
                image.compressType(Magick::NoCompression);
                break;
            case ConvertedFormat::Ppm:
            case ConvertedFormat::Pgm:
            case ConvertedFormat::Pbm:
                image.compressType(Magick::NoCompression);  // the binary forms, not ASCII
                break;
            default:
                break;
        }
        Magick::Blob out;
        image.write(&out, coderName(format));
        if (out.length() == 0) return std::nullopt;
        return out;
    } catch (const Magick::Exception&) {
        return std::nullopt;
    }
}

}  // namespace

std::optional<Bytes> encodeBmp(ByteView bmp_bytes, ConvertedFormat format) {
    const auto blob = encode(bmp_bytes.data(), bmp_bytes.size(), format);
    if (!blob) return std::nullopt;
    const auto* data = static_cast<const std::uint8_t*>(blob->data());
    return Bytes(data, data + blob->length());
}

bool convertBmpFile(const QString& source_path, const QString& target_path,
                    ConvertedFormat format) {
    QFile source(source_path);
    if (!source.open(QIODevice::ReadOnly)) return false;
    const QByteArray bmp = source.readAll();
    source.close();
    const auto blob = encode(reinterpret_cast<const std::uint8_t*>(bmp.constData()),
                             static_cast<std::size_t>(bmp.size()), format);
    if (!blob) return false;
    return writeFileAtomically(target_path, static_cast<const char*>(blob->data()),
                               static_cast<qsizetype>(blob->length()));
}

}  // namespace platform
