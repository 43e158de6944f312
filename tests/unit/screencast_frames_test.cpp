// A screencast's buffers turned into the recorder's pictures: BGRx and BGRA rows with their
// stride and offset, buffers that do not hold a whole picture, the pointer in cursor metadata
// of the size mutter sends, the last frame kept for a recorder that reads when nothing came,
// and the restore token kept in the user's state folder.
#include <gtest/gtest.h>
#include <spa/buffer/meta.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/wayland/screencast_token.h"
#include "platform/wayland/stream_frames.h"

namespace {

using platform::wayland::copyStreamPicture;
using platform::wayland::LastFrame;
using platform::wayland::StreamPixelFormat;
using platform::wayland::StreamPlane;

// A buffer as a producer fills it: offset bytes of something else, then rows of width
// pixels, stride bytes apart, each pixel (b, g, r, fourth) from (x, y); the gap between rows
// is filled with 0xee, which must never be read as a pixel.
struct Buffer {
    std::vector<std::uint8_t> bytes;
    StreamPlane plane;
};

Buffer producerBuffer(int width, int height, int stride, std::uint32_t offset,
                      std::uint8_t fourth) {
    Buffer buffer;
    buffer.bytes.assign(offset + static_cast<std::size_t>(stride) * height, 0xee);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = buffer.bytes.data() + offset + y * stride + x * 4;
            pixel[0] = static_cast<std::uint8_t>(10 * x + y);  // blue
            pixel[1] = static_cast<std::uint8_t>(100 + y);     // green
            pixel[2] = static_cast<std::uint8_t>(200 + x);     // red
            pixel[3] = fourth;
        }
    buffer.plane.data = buffer.bytes.data();
    buffer.plane.mapped_bytes = buffer.bytes.size();
    buffer.plane.chunk_offset = offset;
    buffer.plane.chunk_bytes = static_cast<std::uint32_t>(buffer.bytes.size() - offset);
    buffer.plane.stride_bytes = stride;
    return buffer;
}

QImage expectedPicture(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.setPixel(x, y, qRgb(200 + x, 100 + y, 10 * x + y));
    return picture;
}

TEST(StreamPictureTest, BgrxAndBgraRowsBecomeTheScreenPictureWhateverStrideOffsetAndFourthByte) {
    struct Case {
        const char* name;
        StreamPixelFormat format;
        int stride;
        std::uint32_t offset;
        std::uint8_t fourth;
    };
    const Case cases[] = {
        {"BGRx, tight rows, mutter's zero fourth byte", StreamPixelFormat::kBGRx, 5 * 4, 0, 0x00},
        {"BGRx, padded rows after a header", StreamPixelFormat::kBGRx, 5 * 4 + 12, 64, 0x5a},
        {"BGRA, opaque", StreamPixelFormat::kBGRA, 5 * 4, 0, 0xff},
        {"BGRA, translucent bytes still make an opaque screen", StreamPixelFormat::kBGRA, 32, 8,
         0x40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Buffer buffer = producerBuffer(5, 3, c.stride, c.offset, c.fourth);
        QImage target;
        ASSERT_TRUE(copyStreamPicture(buffer.plane, QSize(5, 3), c.format, target));
        EXPECT_EQ(target.format(), QImage::Format_RGB32);
        EXPECT_EQ(target, expectedPicture(5, 3));
        // The fourth byte itself (pixel() and == hide it): the recorder compares raw rows.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) EXPECT_EQ(target.constScanLine(y)[x * 4 + 3], 0xff);
    }
}

TEST(StreamPictureTest, APlaneWithoutAWholePictureLeavesTheTargetAsItWas) {
    const Buffer good = producerBuffer(5, 3, 24, 16, 0);
    struct Case {
        const char* name;
        StreamPlane plane;
    };
    StreamPlane no_data = good.plane;
    no_data.data = nullptr;
    StreamPlane empty_chunk = good.plane;
    empty_chunk.chunk_bytes = 0;
    StreamPlane short_chunk = good.plane;
    short_chunk.chunk_bytes = 24 * 2 + 5 * 4 - 1;  // one byte short of the last row's pixels
    StreamPlane narrow_stride = good.plane;
    narrow_stride.stride_bytes = 5 * 4 - 4;
    StreamPlane negative_stride = good.plane;
    negative_stride.stride_bytes = -24;
    StreamPlane chunk_past_mapping = good.plane;
    chunk_past_mapping.mapped_bytes = 16 + 24 * 2 + 5 * 4 - 1;
    StreamPlane offset_past_mapping = good.plane;
    offset_past_mapping.chunk_offset = static_cast<std::uint32_t>(good.bytes.size() + 1);
    const Case cases[] = {
        {"no memory", no_data},
        {"a chunk the producer left empty", empty_chunk},
        {"a chunk shorter than the picture", short_chunk},
        {"a stride shorter than a row", narrow_stride},
        {"a bottom-up stride", negative_stride},
        {"a chunk that runs past the mapped memory", chunk_past_mapping},
        {"an offset past the mapped memory", offset_past_mapping},
    };
    const QImage before = expectedPicture(5, 3).mirrored();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage target = before.copy();
        EXPECT_FALSE(copyStreamPicture(c.plane, QSize(5, 3), StreamPixelFormat::kBGRx, target));
        EXPECT_EQ(target, before);
    }
    // The last row needs its pixels only, not a whole stride after them.
    StreamPlane exact = good.plane;
    exact.chunk_bytes = 24 * 2 + 5 * 4;
    exact.mapped_bytes = 16 + exact.chunk_bytes;
    QImage target;
    EXPECT_TRUE(copyStreamPicture(exact, QSize(5, 3), StreamPixelFormat::kBGRx, target));
    EXPECT_EQ(target, expectedPicture(5, 3));
}

// Cursor metadata as mutter lays it out: the cursor record, then a bitmap record and the
// bitmap's pixels in one block of a fixed size.
std::vector<std::uint8_t> cursorBlock(std::size_t block_bytes, std::uint32_t id, int x, int y,
                                      int bitmap_px) {
    std::vector<std::uint8_t> block(block_bytes, 0);
    spa_meta_cursor cursor{};
    cursor.id = id;
    cursor.position = {x, y};
    cursor.hotspot = {3, 4};
    cursor.bitmap_offset = sizeof(spa_meta_cursor);
    std::memcpy(block.data(), &cursor, sizeof cursor);
    spa_meta_bitmap bitmap{};
    bitmap.format = 8;  // any; the position does not depend on it
    bitmap.size = {static_cast<std::uint32_t>(bitmap_px), static_cast<std::uint32_t>(bitmap_px)};
    bitmap.stride = bitmap_px * 4;
    bitmap.offset = sizeof(spa_meta_bitmap);
    std::memcpy(block.data() + sizeof cursor, &bitmap, sizeof bitmap);
    return block;
}

TEST(CursorMetaTest, MuttersFixedBlockIsAskedForAndGivesThePointer) {
    using platform::wayland::cursorMetaBytes;
    using platform::wayland::kLargestCursorBitmap_px;
    using platform::wayland::pointerFromCursorMeta;
    // mutter offers exactly this, the block of a 384x384 bitmap; what we ask for must reach it.
    constexpr std::size_t kMutterBlock = 589'872;
    EXPECT_EQ(cursorMetaBytes(384, 384), kMutterBlock);
    EXPECT_GE(cursorMetaBytes(kLargestCursorBitmap_px, kLargestCursorBitmap_px), kMutterBlock);
    EXPECT_LT(cursorMetaBytes(256, 256), kMutterBlock);  // why the upper bound is not 256

    const auto block = cursorBlock(kMutterBlock, 1, 640, 360, 384);
    EXPECT_EQ(pointerFromCursorMeta(block.data(), block.size()), QPoint(640, 360));
    // A position-only update (no bitmap) still moves the pointer; so does a negative one.
    auto moved = cursorBlock(kMutterBlock, 1, -2, 719, 384);
    spa_meta_cursor header;
    std::memcpy(&header, moved.data(), sizeof header);
    header.bitmap_offset = 0;
    std::memcpy(moved.data(), &header, sizeof header);
    EXPECT_EQ(pointerFromCursorMeta(moved.data(), moved.size()), QPoint(-2, 719));

    // id 0: this buffer says nothing about the cursor; a block too small to be one.
    const auto no_cursor = cursorBlock(kMutterBlock, 0, 640, 360, 384);
    EXPECT_FALSE(pointerFromCursorMeta(no_cursor.data(), no_cursor.size()));
    EXPECT_FALSE(pointerFromCursorMeta(block.data(), sizeof(spa_meta_cursor) - 1));
    EXPECT_FALSE(pointerFromCursorMeta(nullptr, kMutterBlock));
}

TEST(LastFrameTest, KeepsTheLastPictureForEveryReadUntilANewOneComes) {
    LastFrame last;
    QImage target;
    EXPECT_FALSE(last.copyPictureInto(target));  // nothing before the first picture
    EXPECT_EQ(last.pictureSize(), QSize());

    const Buffer first = producerBuffer(5, 3, 20, 0, 0);
    ASSERT_TRUE(last.publishPicture(first.plane, QSize(5, 3), StreamPixelFormat::kBGRx));
    last.publishPointer(QPoint(7, 8));
    // A still screen sends nothing more: every read gets the same picture, into the same
    // memory (the recorder reads every half second and must not allocate).
    ASSERT_TRUE(last.copyPictureInto(target));
    const uchar* memory = target.constBits();
    target.fill(Qt::black);
    ASSERT_TRUE(last.copyPictureInto(target));
    EXPECT_EQ(target.constBits(), memory);
    EXPECT_EQ(target, expectedPicture(5, 3));
    EXPECT_EQ(last.pointer(), QPoint(7, 8));

    // A buffer without a whole picture keeps the last one; a pointer alone moves the pointer.
    Buffer broken = producerBuffer(5, 3, 20, 0, 0);
    broken.plane.chunk_bytes = 0;
    EXPECT_FALSE(last.publishPicture(broken.plane, QSize(5, 3), StreamPixelFormat::kBGRx));
    last.publishPointer(QPoint(1, 2));
    ASSERT_TRUE(last.copyPictureInto(target));
    EXPECT_EQ(target, expectedPicture(5, 3));
    EXPECT_EQ(last.pointer(), QPoint(1, 2));

    // A picture of another size (the monitor changed) is what the reader gets next.
    const Buffer bigger = producerBuffer(6, 4, 24, 0, 0);
    ASSERT_TRUE(last.publishPicture(bigger.plane, QSize(6, 4), StreamPixelFormat::kBGRx));
    EXPECT_EQ(last.pictureSize(), QSize(6, 4));
    ASSERT_TRUE(last.copyPictureInto(target));
    EXPECT_EQ(target, expectedPicture(6, 4));

    // A copy handed out earlier is the reader's own: the next picture does not change it.
    const QImage kept = target;
    const Buffer next = producerBuffer(6, 4, 24, 0, 0x11);
    Buffer changed = next;
    changed.bytes[0] ^= 0xff;
    changed.plane.data = changed.bytes.data();
    ASSERT_TRUE(last.publishPicture(changed.plane, QSize(6, 4), StreamPixelFormat::kBGRx));
    EXPECT_EQ(kept, expectedPicture(6, 4));
}

TEST(LastFrameTest, TheFirstPictureWaitEndsWithAPictureFromAnotherThreadOrTheStreamsEnd) {
    {
        LastFrame last;
        const Buffer buffer = producerBuffer(5, 3, 20, 0, 0);
        std::thread stream(
            [&] { last.publishPicture(buffer.plane, QSize(5, 3), StreamPixelFormat::kBGRA); });
        EXPECT_TRUE(last.waitForFirstPicture(60'000));
        stream.join();
        QImage target;
        ASSERT_TRUE(last.copyPictureInto(target));
        EXPECT_EQ(target, expectedPicture(5, 3));
    }
    {
        LastFrame last;
        std::thread stream([&] { last.publishEnd(); });
        EXPECT_FALSE(last.waitForFirstPicture(60'000));  // returns at the end, not at the limit
        stream.join();
        EXPECT_TRUE(last.ended());
    }
    {
        LastFrame last;  // nothing ever comes
        EXPECT_FALSE(last.waitForFirstPicture(1));
    }
}

TEST(LastFrameTest, SettlingWaitsForAChangeAfterTheCountItWasGivenAndSaysWhetherOneCame) {
    LastFrame last;
    const Buffer first = producerBuffer(5, 3, 20, 0, 0);
    ASSERT_TRUE(last.publishPicture(first.plane, QSize(5, 3), StreamPixelFormat::kBGRx));
    const std::uint64_t before = last.pictureCount();
    EXPECT_EQ(before, 1u);
    // Pictures that came before the count do not count as the change.
    EXPECT_FALSE(last.waitUntilSettled(before, 1, 1));

    // Three pictures from the stream's thread: the wait returns once they have come and the
    // stream is quiet, and the picture then is the last of them.
    std::thread stream([&] {
        for (int n = 0; n < 3; ++n) {
            Buffer next = producerBuffer(5, 3, 20, 0, 0);
            next.bytes[0] = static_cast<std::uint8_t>(n + 1);
            next.plane.data = next.bytes.data();
            last.publishPicture(next.plane, QSize(5, 3), StreamPixelFormat::kBGRx);
        }
    });
    stream.join();
    EXPECT_TRUE(last.waitUntilSettled(before, 1, 60'000));
    EXPECT_EQ(last.pictureCount(), before + 3);
    QImage target;
    ASSERT_TRUE(last.copyPictureInto(target));
    EXPECT_EQ(target.constScanLine(0)[0], 3);

    // A stream that ends without a new picture ends the wait at once, with no change.
    std::thread ending([&] { last.publishEnd(); });
    EXPECT_FALSE(last.waitUntilSettled(last.pictureCount(), 1, 60'000));
    ending.join();
}

TEST(ScreenCastTokenTest, KeptForTheUserAloneInTheStateFolderAndOnlyWhenItIsAToken) {
    QTemporaryDir state;
    ASSERT_TRUE(state.isValid());
    qputenv("XDG_STATE_HOME", state.path().toUtf8());
    using namespace platform::wayland;
    const QString path = state.path() + QStringLiteral("/qinghe/screencast-restore-token");
    EXPECT_EQ(screenCastTokenPath(), path);
    EXPECT_EQ(loadScreenCastToken(), QString());  // none yet

    const QString token = QStringLiteral("0b1e6bd9-5b9e-4d53-9a1b-2f1b6c1d4e10");
    ASSERT_TRUE(saveScreenCastToken(token));
    EXPECT_EQ(loadScreenCastToken(), token);
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // A token file that others could read (written by hand, an older copy) becomes the user's.
    ASSERT_TRUE(QFile::setPermissions(
        path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    ASSERT_TRUE(saveScreenCastToken(token));
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    // Not a token: refused, and the kept one stays.
    EXPECT_FALSE(saveScreenCastToken(QStringLiteral("two words")));
    EXPECT_FALSE(saveScreenCastToken(QString(300, QLatin1Char('a'))));
    EXPECT_EQ(loadScreenCastToken(), token);

    // A file someone else wrote with a line break inside is not read as a token.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("abc\ndef\n");
    file.close();
    EXPECT_EQ(loadScreenCastToken(), QString());

    ASSERT_TRUE(saveScreenCastToken(QString()));  // forgetting it
    EXPECT_FALSE(QFile::exists(path));

    // A relative XDG_STATE_HOME is ignored, as the base directory rules say.
    qputenv("XDG_STATE_HOME", "relative/state");
    EXPECT_EQ(screenCastTokenPath(),
              QDir::homePath() + QStringLiteral("/.local/state/qinghe/screencast-restore-token"));
    qunsetenv("XDG_STATE_HOME");
}

}  // namespace
