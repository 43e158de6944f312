// Decoders the tests judge written pictures with: GraphicsMagick's own command-line tool, and
// an independent one (Pillow, or ImageMagick for PICT) through tests/tools/decode_picture.py.
// Both read the file's bytes on standard input or by name, and hand back RGB pixels.
#pragma once

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace testing_support {

struct DecodedPicture {
    QImage image;      // Format_RGB32; null when the decoder failed
    QString format;    // as the decoder names it
    QJsonObject info;  // the independent decoder's report
};

namespace detail {
inline QByteArray run(const QString& program, const QStringList& args, const QByteArray& input) {
    QProcess process;
    process.start(program, args);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
    return process.readAllStandardOutput();
}
inline QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}  // namespace detail

// GraphicsMagick, told nothing but the bytes: it must recognise the format from them.
inline DecodedPicture decodeWithGraphicsMagick(const QString& path) {
    const QByteArray bytes = detail::readAll(path);
    DecodedPicture out;
    out.format = QString::fromUtf8(
                     detail::run(QStringLiteral("gm"), {"identify", "-format", "%m", "-"}, bytes))
                     .trimmed();
    const QByteArray ppm = detail::run(QStringLiteral("gm"), {"convert", "-", "ppm:-"}, bytes);
    out.image = QImage::fromData(ppm, "PPM").convertToFormat(QImage::Format_RGB32);
    return out;
}

inline DecodedPicture decodeIndependently(const QString& path) {
    const QString script = QStringLiteral(QH_TEST_TOOLS_DIR "/decode_picture.py");
    QTemporaryDir dir;
    const QString out_path = dir.filePath(QStringLiteral("decoded.ppm"));
    const QByteArray report =
        detail::run(QStringLiteral("/usr/bin/python3"), {script, path, out_path}, {});
    DecodedPicture out;
    out.info = QJsonDocument::fromJson(report).object();
    out.format = out.info.value(QStringLiteral("format")).toString();
    out.image = QImage(out_path, "PPM").convertToFormat(QImage::Format_RGB32);
    return out;
}

// A picture with many colours, odd sizes (BMP rows need padding) and a black and a white
// block: a lossless format must give back every pixel.
inline QImage colourfulPicture(int width_px, int height_px) {
    QImage image(width_px, height_px, QImage::Format_RGB32);
    for (int y = 0; y < height_px; ++y)
        for (int x = 0; x < width_px; ++x)
            image.setPixel(x, y,
                           qRgb(x * 255 / width_px, y * 255 / height_px, (x * 7 + y * 13) % 256));
    for (int y = 0; y < height_px / 3; ++y)
        for (int x = 0; x < width_px / 4; ++x) {
            image.setPixel(x, y, qRgb(0, 0, 0));
            image.setPixel(width_px - 1 - x, height_px - 1 - y, qRgb(255, 255, 255));
        }
    return image;
}

}  // namespace testing_support
