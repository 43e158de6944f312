// The format of a chosen name: the bytes after its last ".", compared byte for byte.
#include "capture/picture_formats.h"

#include <gtest/gtest.h>

namespace {

using capture::PictureFormat;

TEST(PictureFormats, TheExtensionAfterTheLastDotDecides) {
    struct Row {
        const char* name;
        const char* extension;
        std::optional<PictureFormat> format;
    } rows[] = {
        {"/home/u/截屏文件/a.bmp", "bmp", PictureFormat::Bmp},
        {"/p/a.jpg", "jpg", PictureFormat::Jpeg},
        {"/p/a.tiff", "tiff", PictureFormat::Tiff},
        {"/p/a.png", "png", PictureFormat::Png},
        {"/p/a.ppm", "ppm", PictureFormat::Ppm},
        {"/p/a.pgm", "pgm", PictureFormat::Pgm},
        {"/p/a.pbm", "pbm", PictureFormat::Pbm},
        {"/p/a.pcx", "pcx", PictureFormat::Pcx},
        {"/p/a.pics", "pics", PictureFormat::Pics},
        {"/p/a.sgi", "sgi", PictureFormat::Sgi},
        {"/p/图片.sgi", "sgi", PictureFormat::Sgi},
        {"/p/a.b.png", "png", PictureFormat::Png},
        {"/p/a.png.bmp", "bmp", PictureFormat::Bmp},
        // Letter case and other spellings count as other extensions.
        {"/p/a.JPG", "JPG", std::nullopt},
        {"/p/a.Png", "Png", std::nullopt},
        {"/p/a.jpeg", "jpeg", std::nullopt},
        {"/p/a.tif", "tif", std::nullopt},
        {"/p/a.", "", std::nullopt},
        // No "." in the file name, but one in a folder: the rest of the path after it.
        {"/p/my.pics/picture", "pics/picture", std::nullopt},
        // No "." at all: the whole name, which is no extension.
        {"/p/picture", "/p/picture", std::nullopt},
        {"bmp", "bmp", PictureFormat::Bmp},
    };
    for (const Row& row : rows) {
        const QByteArray name(row.name);
        EXPECT_EQ(capture::extensionOf(name), QByteArray(row.extension)) << row.name;
        EXPECT_EQ(capture::formatForFileName(QString::fromUtf8(name)), row.format) << row.name;
    }
}

TEST(PictureFormats, SaveDialogFilterListsTheTenFormatsInOrder) {
    EXPECT_EQ(capture::saveDialogFilter(),
              QStringLiteral("BMP文件(*.bmp)|*.bmp|JPEG文件(*.jpg)|*.jpg|TIFF文件(*.tiff)|*.tiff|"
                             "PNG文件(*.png)|*.png|PPM文件(*.ppm)|*.ppm|PGM文件(*.pgm)|*.pgm|"
                             "PBM文件(*.pbm)|*.pbm|PCX文件(*.pcx)|*.pcx|PICS文件(*.pics)|*.pics|"
                             "SGI文件(*.sgi)|*.sgi"));
    EXPECT_FALSE(capture::convertedFormat(PictureFormat::Bmp));
    EXPECT_EQ(capture::convertedFormat(PictureFormat::Pics), platform::ConvertedFormat::Pict);
    EXPECT_EQ(capture::convertedFormat(PictureFormat::Png), platform::ConvertedFormat::Png24);
}

}  // namespace
