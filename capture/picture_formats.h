// Which of the ten picture formats a chosen file name asks for: the bytes after the last "."
// of the whole name, compared byte for byte (letter case included) with the table's
// extensions in order. A name without "." gives the whole name, which matches nothing.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

#include "platform/image_converter.h"

namespace capture {

enum class PictureFormat { Bmp, Jpeg, Tiff, Png, Ppm, Pgm, Pbm, Pcx, Pics, Sgi };

struct PictureFormatEntry {
    PictureFormat format;
    const char* extension;  // as the name must end, without the "."
    const char* label;      // the save dialog's filter label
};

// In the order of the comparison and of the save dialog's filter.
inline constexpr std::array<PictureFormatEntry, 10> kPictureFormats{{
    {PictureFormat::Bmp, "bmp", "BMP文件(*.bmp)"},
    {PictureFormat::Jpeg, "jpg", "JPEG文件(*.jpg)"},
    {PictureFormat::Tiff, "tiff", "TIFF文件(*.tiff)"},
    {PictureFormat::Png, "png", "PNG文件(*.png)"},
    {PictureFormat::Ppm, "ppm", "PPM文件(*.ppm)"},
    {PictureFormat::Pgm, "pgm", "PGM文件(*.pgm)"},
    {PictureFormat::Pbm, "pbm", "PBM文件(*.pbm)"},
    {PictureFormat::Pcx, "pcx", "PCX文件(*.pcx)"},
    {PictureFormat::Pics, "pics", "PICS文件(*.pics)"},
    {PictureFormat::Sgi, "sgi", "SGI文件(*.sgi)"},
}};

// The bytes after the last "." of name (UTF-8), or all of name when it holds no ".".
QByteArray extensionOf(const QByteArray& name);

// The format whose extension equals extension byte for byte; nullopt for any other text.
std::optional<PictureFormat> formatForExtension(const QByteArray& extension);

// The format a chosen file name asks for (extensionOf, then formatForExtension).
std::optional<PictureFormat> formatForFileName(const QString& name);

// The converter's format; nullopt for BMP, which is written as it stands.
std::optional<platform::ConvertedFormat> convertedFormat(PictureFormat format);

// "BMP文件(*.bmp)|*.bmp|JPEG文件(*.jpg)|*.jpg|…|SGI文件(*.sgi)|*.sgi".
QString saveDialogFilter();

}  // namespace capture
