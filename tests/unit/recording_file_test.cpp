// The recording file as a whole: its parts, their order, and reading it back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>

#include "recording/format/recording_reader.h"
#include "support/recording_fixtures.h"

namespace {

namespace fmt = recording::format;
using platform::Bytes;
using platform::ByteView;
using testing_support::fakePlayer;

// Copies the text's characters as they are, with no terminating zero, so it can be compared byte
// for byte with file contents.
Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Splits at every occurrence of the separator, as a plain reader of the format would.
std::vector<Bytes> splitAt(const Bytes& bytes, std::string_view separator) {
    // Non-overlapping occurrences: n separators give n + 1 members, and adjacent separators or one
    // at either end give empty members rather than being skipped.
    std::vector<Bytes> members;
    auto start = bytes.begin();
    for (;;) {
        auto hit = std::search(start, bytes.end(), separator.begin(), separator.end());
        members.emplace_back(start, hit);
        if (hit == bytes.end()) return members;
        start = hit + static_cast<std::ptrdiff_t>(separator.size());
    }
}

// With no frames there are no blocks, so the data between the two separators is the trailer alone.
TEST(RecordingFile, WithoutFramesIsPlayerSeparatorTrailerSeparatorArchive) {
    const auto made = testing_support::recordFrames(4, 3, {});
    const Bytes file = testing_support::assemble(made, fakePlayer());

    const auto trailer = fmt::encodeTrailer(made.trailer);
    const Bytes expected =
        concat({fakePlayer(), bytesOf("@#$@#$"), Bytes(trailer.begin(), trailer.end()),
                bytesOf("@#$@#$"), bytesOf(fmt::kArchiveText)});
    EXPECT_EQ(file, expected);
    // 6 + 66 + 6: two six-byte separators around the 66-byte trailer (4-byte frame count, 8-byte
    // finishing time, 54-byte screen header).
    EXPECT_EQ(file.size(), fakePlayer().size() + 6 + 66 + 6 + fmt::kArchiveText.size());

    const auto opened = fmt::openRecording(file);
    ASSERT_EQ(opened.error, fmt::ReadError::kNone);
    EXPECT_TRUE(opened.recording.blocks.empty());
    EXPECT_EQ(opened.recording.trailer.frame_count, 0);
    EXPECT_EQ(fmt::validateRecords(opened.recording), fmt::ReadError::kNone);
}

TEST(RecordingFile, SplitsIntoFourMembersAndBlocksHoldWholeRecords) {
    // A small buffer, so that the recording spans several blocks.
    const int w = 40, h = 30;
    const auto frames = testing_support::movingSquareFrames(w, h, 60);
    // An 8,000-byte buffer for a 40 x 30 screen forces a flush every few records, which the next
    // line checks.
    const auto made = testing_support::recordFrames(w, h, frames, 8'000);
    ASSERT_GT(made.blocks.size(), 3u);
    const Bytes file = testing_support::assemble(made, fakePlayer());

    const auto members = splitAt(file, "@#$@#$");
    ASSERT_EQ(members.size(), 4u);
    EXPECT_EQ(members[3], bytesOf(fmt::kArchiveText));
    // Inside the data member, blocks are divided by "||||||" and the trailer comes last, hence one
    // member more than there are blocks.
    const auto data_members = splitAt(members[2], "||||||");
    ASSERT_EQ(data_members.size(), made.blocks.size() + 1);
    EXPECT_EQ(data_members.back().size(), 66u);

    const auto parts = fmt::splitRecordingFile(file);
    ASSERT_EQ(parts.error, fmt::ReadError::kNone);
    // The reader's own split must hand back exactly the member the plain separator search found.
    EXPECT_TRUE(std::ranges::equal(parts.data, members[2]));

    // Every block decompresses to exactly the records the buffer flushed, and ends with the
    // last byte of its last record.
    const auto opened = fmt::openRecording(file);
    ASSERT_EQ(opened.error, fmt::ReadError::kNone);
    ASSERT_EQ(opened.recording.blocks.size(), made.blocks.size());
    std::int32_t records = 0;
    for (std::size_t b = 0; b < made.blocks.size(); ++b) {
        const auto block =
            fmt::decompressBlock(opened.recording.blocks[b], opened.recording.blockCoding());
        ASSERT_TRUE(block);
        EXPECT_EQ(*block, made.raw_blocks[b]);
        fmt::RecordCursor cursor(*block, opened.recording.screen.canvas_bytes);
        fmt::RecordView record;
        fmt::Step step;
        while ((step = cursor.next(record)) == fmt::Step::kRecord) ++records;
        EXPECT_EQ(step, fmt::Step::kEnd);
        EXPECT_EQ(cursor.position(), block->size());
    }
    EXPECT_EQ(records, made.frame_count);
    EXPECT_EQ(made.frame_count, 60);
    EXPECT_EQ(fmt::validateRecords(opened.recording), fmt::ReadError::kNone);

    // Rebuilding the screen gives every snapshot back, pixel for pixel.
    for (std::int32_t k : {1, 2, 17, 59, 60}) {
        const auto screen = fmt::rebuildScreen(opened.recording, k);
        ASSERT_TRUE(screen) << k;
        EXPECT_TRUE(
            std::equal(screen->begin() + 54, screen->end(), frames[k - 1].snapshot.begin() + 54))
            << k;
    }
    // Only 60 frames were recorded, so asking for frame 61 gives no screen.
    EXPECT_FALSE(fmt::rebuildScreen(opened.recording, 61));
}

TEST(RecordingFile, TrailerIsFoundWhateverBytesItHolds) {
    // A finishing time and a frame count whose bytes spell both separators.
    auto made = testing_support::recordFrames(5, 5, testing_support::movingSquareFrames(5, 5, 3));
    fmt::RecordingTrailer trailer = made.trailer;
    const auto encoded = fmt::encodeTrailer(trailer);
    Bytes hostile(encoded.begin(), encoded.end());
    // Offsets 0 to 3 are the frame count and 4 to 11 the finishing time, so both fields now hold
    // separator characters.
    std::memcpy(hostile.data(), "||||", 4);
    std::memcpy(hostile.data() + 4, "@#$@#$||", 8);
    // Decoding the altered bytes turns them into a trailer whose fields carry those bytes when it
    // is written again.
    const auto decoded = fmt::decodeTrailer(hostile);
    ASSERT_TRUE(decoded.has_value());
    trailer = *decoded;
    made.trailer = trailer;
    made.trailer.frame_count = 0x7C7C7C7C;  // "||||"

    const Bytes file = testing_support::assemble(made, fakePlayer());
    const auto opened = fmt::openRecording(file);
    ASSERT_EQ(opened.error, fmt::ReadError::kNone);
    // The trailer comes back unchanged and the block count is right, so the separator bytes inside
    // it were not taken for member or block boundaries.
    EXPECT_EQ(opened.recording.trailer, made.trailer);
    EXPECT_EQ(opened.recording.blocks.size(), made.blocks.size());
    // The count is wrong for these blocks: the walk says so.
    EXPECT_EQ(fmt::validateRecords(opened.recording), fmt::ReadError::kDamaged);
}

TEST(RecordingFile, TrailerFieldsRoundTrip) {
    fmt::RecordingTrailer trailer;
    trailer.frame_count = 340;
    trailer.finishing_time = 46123.739583333336;  // 2026-04-11 17:45
    platform::bmp::writeHeader(trailer.screen_header.data(), 1366, 768);
    const auto bytes = fmt::encodeTrailer(trailer);
    // The frame count sits little-endian at offset 0, and the header starts at 12 with its 'B';
    // the width is 18 bytes into that header.
    EXPECT_EQ(platform::readLe32(bytes.data()), 340u);
    EXPECT_EQ(bytes[12], 'B');
    EXPECT_EQ(platform::readLe32(bytes.data() + 12 + 18), 1366u);
    EXPECT_EQ(fmt::decodeTrailer(bytes), trailer);
    // 65 bytes is one short of a trailer and is refused.
    EXPECT_FALSE(fmt::decodeTrailer(ByteView(bytes).first(65)));

    const auto layout = fmt::screenLayoutOf(trailer);
    ASSERT_TRUE(layout);
    // 1366 pixels x 3 bytes = 4098, padded up to a multiple of 4: 4100; the canvas is 54 + 768 x
    // 4100 = 3,148,854.
    EXPECT_EQ(layout->row_bytes, 4100u);
    EXPECT_EQ(layout->canvas_bytes, 3'148'854u);
}

TEST(RecordingFile, WriterWritesTheSameBytesAsAnExecutableNewFile) {
    const auto made = testing_support::recordFrames(
        30, 20, testing_support::movingSquareFrames(30, 20, 25), 4'000);
    ASSERT_GT(made.blocks.size(), 1u);
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/录象.exe").toStdString();
    {
        // A stale file under the name is replaced, not appended to.
        QFile stale(QString::fromStdString(path));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        // 100,000 bytes of 'x': if the writer appended or only overwrote the start, the comparison
        // below would see them.
        stale.write(QByteArray(100000, 'x'));
    }

    fmt::RecordingFileWriter writer;
    ASSERT_TRUE(writer.open(path, fakePlayer()));
    // open, then every block in order, then finish; finish also closes the file, as isOpen shows.
    for (const Bytes& block : made.blocks) ASSERT_TRUE(writer.writeBlock(block));
    ASSERT_TRUE(writer.finish(made.trailer));
    EXPECT_FALSE(writer.isOpen());

    QFile written(QString::fromStdString(path));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), testing_support::assemble(made, fakePlayer()));
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // The file is checked for the owner's execute bit.
    EXPECT_TRUE(status.st_mode & S_IXUSR);
}

TEST(RecordingFile, WriterReportsAFileItCannotCreate) {
    fmt::RecordingFileWriter writer;
    EXPECT_FALSE(writer.open("/nonexistent-folder/x.exe", fakePlayer()));
    // The failed open keeps the system error number, and every later call on the writer fails too.
    EXPECT_EQ(writer.errorNumber(), ENOENT);
    EXPECT_FALSE(writer.writeBlock(Bytes{1, 2, 3}));
    EXPECT_FALSE(writer.finish({}));
}

}  // namespace
