// The pictures the editor decodes from bytes: every whole BMP as it is, and nothing for a BMP
// that does not hold all its pixels or a picture no canvas can hold.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <future>
#include <QImage>
#include <QImageWriter>

#include "imageproc/picture_bytes.h"
#include "platform/bmp.h"
#include "platform/bytes.h"
#include "platform/canvas.h"

namespace {

using platform::Bytes;

// A BMP file with a 40-byte information header, the palette (0x00RRGGBB entries) and the
// pixel bytes exactly as given.
Bytes bmpFile(std::int32_t width_px, std::int32_t height_px, std::uint16_t bits,
              std::uint32_t coding, const std::vector<std::uint32_t>& palette,
              const Bytes& pixels) {
    const std::size_t offset = 54 + palette.size() * 4;
    Bytes file(offset, 0);
    file[0] = 'B';
    file[1] = 'M';
    platform::writeLe32(&file[2], static_cast<std::uint32_t>(offset + pixels.size()));
    platform::writeLe32(&file[10], static_cast<std::uint32_t>(offset));
    platform::writeLe32(&file[14], 40);
    platform::writeLe32(&file[18], static_cast<std::uint32_t>(width_px));
    platform::writeLe32(&file[22], static_cast<std::uint32_t>(height_px));
    platform::writeLe16(&file[26], 1);
    platform::writeLe16(&file[28], bits);
    platform::writeLe32(&file[30], coding);
    platform::writeLe32(&file[34], static_cast<std::uint32_t>(pixels.size()));
    platform::writeLe32(&file[46], static_cast<std::uint32_t>(palette.size()));
    for (std::size_t i = 0; i < palette.size(); ++i)
        platform::writeLe32(&file[54 + i * 4], palette[i]);
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

// 4 x 2 in two colours, 8 bits a pixel: bottom row red red blue blue, top row all blue.
const std::vector<std::uint32_t> kPalette = {0xFF0000, 0x0000FF};
const Bytes kRows8 = {0, 0, 1, 1, 1, 1, 1, 1};
const Bytes kRle8 = {2, 0, 2, 1, 0, 0, 4, 1, 0, 1};  // runs, end of line, run, end of picture

QImage expected4x2() {
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(qRgb(0, 0, 255));
    picture.setPixel(0, 1, qRgb(255, 0, 0));
    picture.setPixel(1, 1, qRgb(255, 0, 0));
    return picture;
}

Bytes qtFile(const QImage& picture, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(picture.save(&buffer, format));
    return Bytes(bytes.begin(), bytes.end());
}

Bytes qtBmp(const QImage& picture) {
    return qtFile(picture, "BMP");
}

// 3 x 2 in red and blue (Qt writes no GIF).
const Bytes kGif = {0x47, 0x49, 0x46, 0x38, 0x37, 0x61, 0x03, 0x00, 0x02, 0x00, 0x81, 0x00,
                    0x00, 0xff, 0x00, 0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00,
                    0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x02, 0x00, 0x00, 0x08,
                    0x07, 0x00, 0x01, 0x04, 0x10, 0x38, 0x30, 0x20, 0x00, 0x3b};

Bytes withoutLast(Bytes bytes, std::size_t count) {
    bytes.resize(bytes.size() - count);
    return bytes;
}

TEST(EditorPictureBytes, WholeBmpsOfEveryCodingAreDecodedAsTheyAre) {
    QImage colourful(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) colourful.setPixel(x, y, qRgb(x * 50, y * 80, 200 - x * 30));
    struct Case {
        const char* name;
        Bytes file;
        QImage picture;
    };
    const Case cases[] = {
        {"24-bit snapshot", platform::snapshotFromImage(colourful), colourful},
        {"32-bit from Qt", qtBmp(colourful), colourful},
        {"8-bit palette", bmpFile(4, 2, 8, 0, kPalette, kRows8), expected4x2()},
        {"8-bit run-length", bmpFile(4, 2, 8, 1, kPalette, kRle8), expected4x2()},
        {"top-down 8-bit", bmpFile(4, -2, 8, 0, kPalette, {1, 1, 1, 1, 0, 0, 1, 1}), expected4x2()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(imageproc::pictureFromBytes(c.file),
                  c.picture.convertToFormat(QImage::Format_RGB32));
    }
}

TEST(EditorPictureBytes, ABmpThatDoesNotHoldAllItsPixelsIsNoPicture) {
    // 154 bytes that claim 3000 x 2000 at 24 bits.
    Bytes claims_3000_by_2000 = platform::bmp::blankSnapshot(2, 2);
    platform::writeLe32(&claims_3000_by_2000[18], 3000);
    platform::writeLe32(&claims_3000_by_2000[22], 2000);
    claims_3000_by_2000.resize(154, 0x7F);
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"24-bit, 154 bytes for 3000 x 2000", claims_3000_by_2000},
        {"24-bit, one byte short", withoutLast(platform::bmp::blankSnapshot(7, 5), 1)},
        {"8-bit, its last row missing", bmpFile(4, 2, 8, 0, kPalette, {0, 0, 1, 1})},
        {"32-bit from Qt, one byte short", withoutLast(qtBmp(expected4x2()), 1)},
        {"run-length without its end marker", bmpFile(4, 2, 8, 1, kPalette, {2, 0, 2, 1, 0, 0})},
        {"run-length cut in an absolute run", bmpFile(4, 2, 8, 1, kPalette, {0, 4, 1, 0})},
        // Runs that leave pixels out: Qt leaves those as the memory happened to be.
        {"run-length ended before its last row", bmpFile(4, 2, 8, 1, kPalette, {2, 0, 2, 1, 0, 1})},
        {"run-length moving past a pixel",
         bmpFile(4, 2, 8, 1, kPalette, {2, 0, 2, 1, 0, 0, 0, 2, 1, 0, 3, 1, 0, 1})},
        {"pixel data past the end of the file", bmpFile(4, 2, 8, 0, kPalette, {})},
        {"headers cut short", Bytes{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(imageproc::pictureFromBytes(c.file).isNull());
        EXPECT_TRUE(platform::imageFromBmp(c.file).isNull());
    }
}

TEST(EditorPictureBytes, APictureNoCanvasCanHoldIsNoPicture) {
    // Whole files: one pixel wider, or higher, than the largest widget. A canvas would cut
    // such a picture (and one wider than 2^26 pixels Qt cannot allocate at all).
    const std::int32_t too_many = QWIDGETSIZE_MAX + 1;
    for (const QSize size : {QSize(1, too_many), QSize(too_many, 1)}) {
        SCOPED_TRACE(size.width());
        const Bytes file = platform::bmp::blankSnapshot(size.width(), size.height());
        EXPECT_TRUE(imageproc::pictureFromBytes(file).isNull());
    }
    EXPECT_TRUE(platform::canHoldPicture(QSize(QWIDGETSIZE_MAX, 1)));
    EXPECT_FALSE(platform::canHoldPicture(QSize(0, 5)));
}

TEST(EditorPictureBytes, AJpegOrGifCutShortIsNoPicture) {
    // Qt would decode these into whole-sized pictures, grey or background where bytes are
    // missing.
    QImage colourful(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) colourful.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) & 0xFF));
    const Bytes jpeg = qtFile(colourful, "JPEG");
    const Bytes progressive = [&] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "JPEG");
        writer.setProgressiveScanWrite(true);
        EXPECT_TRUE(writer.write(colourful));
        return Bytes(bytes.begin(), bytes.end());
    }();
    QImage gif_picture(3, 2, QImage::Format_RGB32);
    gif_picture.fill(qRgb(0, 0, 255));
    gif_picture.setPixel(0, 0, qRgb(255, 0, 0));
    gif_picture.setPixel(2, 0, qRgb(255, 0, 0));
    gif_picture.setPixel(2, 1, qRgb(255, 0, 0));
    EXPECT_EQ(imageproc::pictureFromBytes(kGif), gif_picture);
    for (const Bytes* whole : {&jpeg, &progressive, &kGif}) {
        SCOPED_TRACE(whole->size());
        EXPECT_FALSE(imageproc::pictureFromBytes(*whole).isNull());
        for (const std::size_t cut : {std::size_t{1}, std::size_t{2}, whole->size() / 3})
            EXPECT_TRUE(imageproc::pictureFromBytes(withoutLast(*whole, cut)).isNull()) << cut;
    }
}

// Ordinary large photos open as a BMP of their size does (Qt's own limit would refuse them
// as no picture): a 6000 x 6000 JPEG, and a GIF whose 8000 x 8000 screen holds one pixel.
TEST(EditorPictureBytes, LargeJpegAndGifPicturesOpen) {
    QImage photo(6000, 6000, QImage::Format_RGB32);
    photo.fill(qRgb(40, 120, 200));
    const Bytes jpeg = qtFile(photo, "JPEG");
    // One pixel on a GIF screen of 8000 x 8000, which Qt decodes as a whole picture.
    Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 0x40, 0x1F, 0x40, 0x1F, 0x80, 0x00, 0x00,
                 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01,
                 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
    struct Case {
        const char* name;
        const Bytes* file;
        int side_px;
    };
    for (const Case c : {Case{"JPEG", &jpeg, 6000}, Case{"GIF", &gif, 8000}}) {
        SCOPED_TRACE(c.name);
        const QImage picture = imageproc::pictureFromBytes(*c.file);
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), QSize(c.side_px, c.side_px));
    }
    const QImage decoded = imageproc::pictureFromBytes(jpeg);
    EXPECT_LE(std::abs(qRed(decoded.pixel(3000, 3000)) - 40), 3);
    EXPECT_LE(std::abs(qBlue(decoded.pixel(3000, 3000)) - 200), 3);
}

// A named pipe under a picture's name is refused at once, not waited on.
TEST(EditorPictureBytes, ANamedPipeIsRefusedWithoutWaiting) {
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("x.bmp"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    auto read = std::async(std::launch::async, [&] { return imageproc::readPictureFile(pipe); });
    const bool answered = read.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    if (!answered) {  // let a waiting open go, so that the test can end
        const int writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_CLOEXEC);
        if (writer >= 0) ::close(writer);
    }
    ASSERT_TRUE(answered);
    EXPECT_FALSE(read.get().has_value());
    EXPECT_FALSE(imageproc::readPictureFile(dir.path()).has_value());  // a folder
}

}  // namespace
