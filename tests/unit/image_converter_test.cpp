// The image converter: every format decodes again, with GraphicsMagick and with an independent
// decoder, to the picture it was made from.
#include "platform/image_converter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>

#include "platform/canvas.h"
#include "support/picture_decoders.h"

namespace {

using platform::ConvertedFormat;
using testing_support::DecodedPicture;

// How closely a decode must match the source: RGB bit for bit, a small mean error, equal channels
// near the source's luma, or only black and white on the right side of mid grey.
enum class Fidelity { Exact, Lossy, Grey, Bilevel };

struct FormatCase {
    ConvertedFormat format;
    const char* file_name;
    const char* gm_name;           // the format GraphicsMagick finds in the bytes
    const char* independent_name;  // the format the independent decoder finds
    Fidelity fidelity;
};

const FormatCase kFormats[] = {
    {ConvertedFormat::Jpeg, "p.jpg", "JPEG", "JPEG", Fidelity::Lossy},
    {ConvertedFormat::Tiff, "p.tiff", "TIFF", "TIFF", Fidelity::Exact},
    {ConvertedFormat::Png24, "p.png", "PNG", "PNG", Fidelity::Exact},
    {ConvertedFormat::Ppm, "p.ppm", "PPM", "PPM", Fidelity::Exact},
    {ConvertedFormat::Pgm, "p.pgm", "PGM", "PPM", Fidelity::Grey},  // Pillow's plugin is "PPM"
    {ConvertedFormat::Pbm, "p.pbm", "PBM", "PPM", Fidelity::Bilevel},
    {ConvertedFormat::Pcx, "p.pcx", "PCX", "PCX", Fidelity::Exact},
    {ConvertedFormat::Pict, "p.pics", "PICT", "PICT", Fidelity::Exact},
    {ConvertedFormat::Sgi, "p.sgi", "SGI", "SGI", Fidelity::Exact},
};

// Integer luma with weights per thousand that sum to 1000, so results stay in 0..255; the +500
// rounds to nearest, e.g. pure red gives (299*255 + 500) / 1000 = 76.
int luma(QRgb c) {
    return (299 * qRed(c) + 587 * qGreen(c) + 114 * qBlue(c) + 500) / 1000;
}

// Checks a decoded picture against the source, as the format allows.
void expectPicture(const DecodedPicture& decoded, const QImage& source, Fidelity fidelity,
                   const char* who) {
    // These ASSERTs return only from this helper, so a failed check for one decoder still lets the
    // caller go on to the other.
    ASSERT_FALSE(decoded.image.isNull()) << who;
    ASSERT_EQ(decoded.image.size(), source.size()) << who;
    double error_sum = 0;
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            const QRgb want = source.pixel(x, y);
            const QRgb got = decoded.image.pixel(x, y);
            switch (fidelity) {
                case Fidelity::Exact:
                    // The mask drops the alpha byte, so only red, green and blue must match.
                    ASSERT_EQ(got & 0xFFFFFF, want & 0xFFFFFF) << who << " at " << x << "," << y;
                    break;
                case Fidelity::Lossy:
                    error_sum += std::abs(qRed(got) - qRed(want)) +
                                 std::abs(qGreen(got) - qGreen(want)) +
                                 std::abs(qBlue(got) - qBlue(want));
                    break;
                case Fidelity::Grey:
                    ASSERT_EQ(qRed(got), qGreen(got)) << who;
                    ASSERT_EQ(qRed(got), qBlue(got)) << who;
                    // A difference of 1 is allowed, so the encoder's own rounding of grey may
                    // differ from luma's.
                    ASSERT_NEAR(qRed(got), luma(want), 1) << who << " at " << x << "," << y;
                    break;
                case Fidelity::Bilevel:
                    // A hard threshold at mid grey: no dithering, pixels far from the middle
                    // keep their side.
                    ASSERT_TRUE(got == qRgb(0, 0, 0) || got == qRgb(255, 255, 255)) << who;
                    // 120 and 136 lie 8 either side of 128; a pixel in between may go either way.
                    if (luma(want) < 120) {
                        ASSERT_EQ(got, qRgb(0, 0, 0)) << who << " at " << x << "," << y;
                    }
                    if (luma(want) > 136) {
                        ASSERT_EQ(got, qRgb(255, 255, 255)) << who << " at " << x << "," << y;
                    }
                    break;
            }
        }
    }
    // The sum covers three channels of every pixel, so dividing by 3*w*h gives the mean error per
    // channel: for 61 by 37 that is 6771 samples, with 10 out of 255 allowed.
    if (fidelity == Fidelity::Lossy) {
        // The picture's sharp blue stripes are hard on JPEG; a wrong picture is far off.
        EXPECT_LT(error_sum / (3.0 * source.width() * source.height()), 10.0) << who;
    }
}

class ImageConverterTest : public ::testing::Test {
  protected:
    // Always writes temp.bmp, so a second call replaces the first source; the bytes come from
    // snapshotFromImage as the BMP that convertBmpFile reads. EXPECT is used because ASSERT cannot
    // sit in a function that returns a value.
    QString writeSource(const QImage& picture) {
        const QString path = dir.filePath(QStringLiteral("temp.bmp"));
        const platform::Bytes bmp = platform::snapshotFromImage(picture);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bmp.data()), static_cast<qint64>(bmp.size()));
        return path;
    }
    // The temporary folder and its files go with the fixture, so each test starts empty, which the
    // file count in the failure test relies on.
    QTemporaryDir dir;
};

TEST_F(ImageConverterTest, EveryFormatDecodesToThePictureWithBothDecoders) {
    const QImage picture = testing_support::colourfulPicture(61, 37);
    const QString source = writeSource(picture);
    for (const FormatCase& c : kFormats) {
        // Every failure in this pass of the loop is tagged with the target's file name.
        SCOPED_TRACE(c.file_name);
        const QString target = dir.filePath(QString::fromLatin1(c.file_name));
        // Without a converted file, the decodes below could only add noise, so the test stops
        // here.
        ASSERT_TRUE(platform::convertBmpFile(source, target, c.format));

        const DecodedPicture by_gm = testing_support::decodeWithGraphicsMagick(target);
        EXPECT_EQ(by_gm.format, QString::fromLatin1(c.gm_name));
        expectPicture(by_gm, picture, c.fidelity, "GraphicsMagick");

        const DecodedPicture independent = testing_support::decodeIndependently(target);
        EXPECT_EQ(independent.format, QString::fromLatin1(c.independent_name));
        expectPicture(independent, picture, c.fidelity, "independent decoder");
        if (c.format == ConvertedFormat::Jpeg) {
            // For JPEG only, the independent decoder must also report quality_75_tables as true.
            EXPECT_TRUE(independent.info.value(QStringLiteral("quality_75_tables")).toBool());
        }
    }
}

TEST_F(ImageConverterTest, PngIsTrueColourEvenForAPictureOfTwoColours) {
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(qRgb(10, 20, 30));
    for (int x = 0; x < 40; ++x) picture.setPixel(x, 7, qRgb(250, 0, 0));
    // A picture of two colours could be stored with a palette; the IHDR bytes below require 8-bit
    // RGB instead.
    const auto png =
        platform::encodeBmp(platform::snapshotFromImage(picture), ConvertedFormat::Png24);
    ASSERT_TRUE(png);
    // The PNG signature takes bytes 0 to 7 and the IHDR length bytes 8 to 11, so the chunk type
    // sits at 12, width and height fill 16 to 23, bit depth is byte 24 and colour type byte 25;
    // more than 26 bytes keeps index 25 in range.
    ASSERT_GT(png->size(), 26u);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(png->data()) + 12, 4), "IHDR");
    EXPECT_EQ((*png)[24], 8);  // bits per channel
    EXPECT_EQ((*png)[25], 2);  // colour type: RGB, no palette
    const QString path = dir.filePath(QStringLiteral("two.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(png->data()), static_cast<qint64>(png->size()));
    file.close();
    const DecodedPicture decoded = testing_support::decodeIndependently(path);
    // Pillow must also open the file as mode RGB and give back the exact pixels, including the red
    // row at y = 7.
    EXPECT_EQ(decoded.info.value(QStringLiteral("mode")).toString(), QStringLiteral("RGB"));
    expectPicture(decoded, picture, Fidelity::Exact, "Pillow");
}

TEST_F(ImageConverterTest, FailuresLeaveNoTargetAndNamesAreOnlyNames) {
    const QString source = writeSource(testing_support::colourfulPicture(9, 5));
    const QString target = dir.filePath(QStringLiteral("out.png"));

    // No source, no folder for the target, a source that is not a BMP.
    EXPECT_FALSE(platform::convertBmpFile(dir.filePath(QStringLiteral("missing.bmp")), target,
                                          ConvertedFormat::Png24));
    EXPECT_FALSE(platform::convertBmpFile(source, dir.filePath(QStringLiteral("no/such/out.png")),
                                          ConvertedFormat::Png24));
    ASSERT_TRUE(platform::convertBmpFile(source, target, ConvertedFormat::Png24));
    // out.png holds PNG bytes, not BMP, so it must be refused as a source.
    EXPECT_FALSE(platform::convertBmpFile(target, dir.filePath(QStringLiteral("again.png")),
                                          ConvertedFormat::Png24));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("again.png"))));
    // The count shows that none of the three failures left a partial target behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);  // temp.bmp and out.png

    // GraphicsMagick reads "jpg:" and "[0]" in a name as instructions; here they are letters.
    const QString odd = dir.filePath(QStringLiteral("tiff:odd[1].jpg"));
    // The requested format decides the output: the tiff: prefix in the name must not turn the file
    // into a TIFF.
    ASSERT_TRUE(platform::convertBmpFile(source, odd, ConvertedFormat::Jpeg));
    EXPECT_EQ(testing_support::decodeIndependently(odd).format, QStringLiteral("JPEG"));
}

}  // namespace
