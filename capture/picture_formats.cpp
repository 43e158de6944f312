/*
 * Turns a chosen file name into one of the table's formats, and that format into the converter's.
 * It also builds the save dialog's filter from the same table, so the names offered and the names
 * matched come from one list in one order.
 */
#include "capture/picture_formats.h"

#include <QStringList>

namespace capture {

QByteArray extensionOf(const QByteArray& name) {
    const qsizetype dot = name.lastIndexOf('.');
    // lastIndexOf gives -1 when there is no dot. "a.b.PNG" yields "PNG", which no entry matches,
    // and "shot." yields an empty extension.
    if (dot < 0) return name;
    return name.mid(dot + 1);
}

std::optional<PictureFormat> formatForExtension(const QByteArray& extension) {
    for (const PictureFormatEntry& entry : kPictureFormats) {
        if (extension == entry.extension) return entry.format;
    }
    return std::nullopt;
}

std::optional<PictureFormat> formatForFileName(const QString& name) {
    return formatForExtension(extensionOf(name.toUtf8()));
}

std::optional<platform::ConvertedFormat> convertedFormat(PictureFormat format) {
    using platform::ConvertedFormat;
    switch (format) {
        case PictureFormat::Jpeg:
            return ConvertedFormat::Jpeg;
        case PictureFormat::Tiff:
            return ConvertedFormat::Tiff;
        case PictureFormat::Png:
            return ConvertedFormat::Png24;
        case PictureFormat::Ppm:
            return ConvertedFormat::Ppm;
        case PictureFormat::Pgm:
            return ConvertedFormat::Pgm;
        case PictureFormat::Pbm:
            return ConvertedFormat::Pbm;
        case PictureFormat::Pcx:
            return ConvertedFormat::Pcx;
        case PictureFormat::Pics:
            return ConvertedFormat::Pict;
        case PictureFormat::Sgi:
            return ConvertedFormat::Sgi;
        // Bmp breaks to the nullopt below; every other enumerator returns a converter format.
        case PictureFormat::Bmp:
            break;
    }
    return std::nullopt;
}

QString saveDialogFilter() {
    QStringList parts;
    for (const PictureFormatEntry& entry : kPictureFormats) {
        // Each entry adds its label and then its pattern, so the fields alternate between text and
        // pattern. Labels are read as UTF-8 because they hold non-ASCII text.
        parts << QString::fromUtf8(entry.label)
              << QStringLiteral("*.") + QString::fromLatin1(entry.extension);
    }
    return parts.join(QLatin1Char('|'));
}

}  // namespace capture
