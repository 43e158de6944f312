#include "platform/image_converter.h"

#include <QFile>

#include "platform/bmp.h"
#include "platform/magick/embedded_magick_codec.h"
#include "platform/magick/magick_codec_api.h"
#include "platform/native_library.h"
#include "platform/safe_write.h"

namespace platform {

namespace {

// GraphicsMagick's coder for each format and how it is told to write it; "PNG24" keeps a
// picture of few colours from becoming a palette PNG.
QhMagickEncodeRequest requestFor(ConvertedFormat format) {
    switch (format) {
        case ConvertedFormat::Jpeg:
            return {"JPEG", kJpegQuality, 0, 1};
        case ConvertedFormat::Tiff:
            return {"TIFF", 0, 1, 0};
        case ConvertedFormat::Png24:
            return {"PNG24", 0, 0, 0};
        case ConvertedFormat::Ppm:  // the binary forms, not ASCII
            return {"PPM", 0, 1, 0};
        case ConvertedFormat::Pgm:
            return {"PGM", 0, 1, 0};
        case ConvertedFormat::Pbm:
            return {"PBM", 0, 1, 0};
        case ConvertedFormat::Pcx:
            return {"PCX", 0, 0, 0};
        case ConvertedFormat::Pict:
            return {"PICT", 0, 0, 0};
        case ConvertedFormat::Sgi:
            return {"SGI", 0, 0, 0};
    }
    return {nullptr, 0, 0, 0};
}

struct MagickCodec {
    QhMagickEncodeBmp encode = nullptr;
    QhMagickFree free = nullptr;
};

// The encoder module, loaded on the first conversion; both calls null when it cannot load.
MagickCodec magickCodec() {
    static const MagickCodec codec = [] {
        const ByteView module = embeddedMagickCodec();
        MagickCodec loaded;
        loaded.encode = reinterpret_cast<QhMagickEncodeBmp>(
            embeddedLibraryFunction(module, "qh-magick-codec", kQhMagickEncodeBmpName));
        loaded.free = reinterpret_cast<QhMagickFree>(
            embeddedLibraryFunction(module, "qh-magick-codec", kQhMagickFreeName));
        if (loaded.encode == nullptr || loaded.free == nullptr) return MagickCodec{};
        return loaded;
    }();
    return codec;
}

}  // namespace

bool encodeBmpInto(ByteView bmp_bytes, ConvertedFormat format, Bytes& out) {
    out.clear();
    // GraphicsMagick would decode any format it recognises; only a BMP is a source here.
    if (!bmp::readHeader(bmp_bytes)) return false;
    const MagickCodec codec = magickCodec();
    if (codec.encode == nullptr) return false;
    const QhMagickEncodeRequest request = requestFor(format);
    unsigned char* encoded = nullptr;
    std::size_t encoded_size = 0;
    if (codec.encode(bmp_bytes.data(), bmp_bytes.size(), &request, &encoded, &encoded_size) == 0)
        return false;
    out.assign(encoded, encoded + encoded_size);
    codec.free(encoded);
    return true;
}

std::optional<Bytes> encodeBmp(ByteView bmp_bytes, ConvertedFormat format) {
    Bytes encoded;
    if (!encodeBmpInto(bmp_bytes, format, encoded)) return std::nullopt;
    return encoded;
}

bool convertBmpFile(const QString& source_path, const QString& target_path,
                    ConvertedFormat format) {
    QFile source(source_path);
    if (!source.open(QIODevice::ReadOnly)) return false;
    const QByteArray bmp = source.readAll();
    source.close();
    const auto encoded = encodeBmp(ByteView(reinterpret_cast<const std::uint8_t*>(bmp.constData()),
                                            static_cast<std::size_t>(bmp.size())),
                                   format);
    if (!encoded) return false;
    return writeFileSafely(target_path, *encoded) == 0;
}

}  // namespace platform
