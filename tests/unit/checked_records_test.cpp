// Reading records from any position with every block checked first, and the mapped file the
// player reads through.
#include "recording/format/checked_records.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cerrno>
#include <fstream>

#include "recording/format/mapped_file.h"
#include "support/recording_fixtures.h"

namespace {

namespace fmt = recording::format;
using platform::Bytes;

// Holds what one pass of the checked reader yields: a condensed copy of each record, the reader's
// position taken before each one, and the step that ended the pass.
struct Read {
    std::vector<Bytes> records;                  // header and spans of each
    std::vector<fmt::RecordPosition> positions;  // before each
    fmt::Step end = fmt::Step::kRecord;
};

// Reads from `from` until next() returns anything but kRecord. Each record is condensed into a
// 10-byte zeroed head holding pointer_x at offset 0 and span_count at offset 8, followed by the
// span bytes. That is enough to compare records from two passes byte for byte.
Read readAll(const fmt::Recording& recording, fmt::RecordPosition from = {}) {
    Read read;
    fmt::CheckedRecordReader reader(recording, from);
    fmt::RecordView view;
    for (;;) {
        read.positions.push_back(reader.position());
        // The position is taken before every call, including the one that ends the pass. That
        // leaves one extra entry, which is dropped after the loop so positions and records have
        // equal length.
        read.end = reader.next(view);
        if (read.end != fmt::Step::kRecord) break;
        Bytes record(10);
        platform::writeLe16(&record[0], static_cast<std::uint16_t>(view.pointer_x));
        platform::writeLe16(&record[8], static_cast<std::uint16_t>(view.span_count));
        record.insert(record.end(), view.spans.begin(), view.spans.end());
        read.records.push_back(record);
    }
    read.positions.pop_back();
    return read;
}

// Builds a recording of `frames` frames of a moving square on a 24 x 10 screen, then assembles it
// with the fake player into a file and locates the recording inside that file. Each member is
// built from the one assigned before it, so the assignments must stay in this order.
struct Made {
    explicit Made(int frames) {
        made = testing_support::recordFrames(
            24, 10, testing_support::movingSquareFrames(24, 10, frames), 2'000);
        file = testing_support::assemble(made, testing_support::fakePlayer());
        recording = fmt::locateRecording(file).recording;
    }
    testing_support::MadeRecording made;
    Bytes file;
    fmt::Recording recording;
};

// For every position seen on a full pass, a fresh reader started there must give exactly the tail
// of the full pass, from that record onward, and then reach kEnd.
TEST(CheckedRecordReaderTest, ReadingOnFromAnyPositionGivesTheRecordsThatFollowIt) {
    const Made m(25);
    ASSERT_GE(m.made.blocks.size(), 4u);
    ASSERT_TRUE(m.recording.blocks.empty());  // found as they are read
    const Read whole = readAll(m.recording);
    ASSERT_EQ(whole.end, fmt::Step::kEnd);
    ASSERT_EQ(whole.records.size(), 25u);
    for (std::size_t k = 0; k < whole.records.size(); ++k) {
        // records_before counts the records already handed out, so the k-th position reports k.
        EXPECT_EQ(whole.positions[k].records_before, static_cast<std::int32_t>(k));
        const Read rest = readAll(m.recording, whole.positions[k]);
        EXPECT_EQ(rest.end, fmt::Step::kEnd) << k;
        EXPECT_EQ(rest.records,
                  std::vector<Bytes>(whole.records.begin() + static_cast<std::ptrdiff_t>(k),
                                     whole.records.end()))
            << "from record " << k;
    }
}

// A record that overruns its block must make the reader refuse the whole block, not just the bad
// record. The good records earlier in the same block must not be handed out either.
TEST(CheckedRecordReaderTest, ABlockIsHandedOutWholeOrNotAtAll) {
    Made m(25);
    // The third block gains a record that runs past its end; it still decompresses.
    std::vector<Bytes> blocks = m.made.blocks;
    Bytes raw = m.made.raw_blocks[2];
    const Bytes bad = {0, 0, 0, 0, 100, 0, 0, 0, 2, 0, 55, 0, 0, 0, 4, 0};
    // The extra bytes go after the block's last good record, so every record before them still
    // parses.
    raw.insert(raw.end(), bad.begin(), bad.end());
    blocks[2] = fmt::compressBlock(raw, {}, fmt::BlockFilter::kRecords);
    // The trailer's frame count grows by one to match the record appended to the third block.
    m.made.trailer.frame_count += 1;
    const Bytes file =
        fmt::assembleRecording(testing_support::fakePlayer(), blocks, m.made.trailer);
    const fmt::Recording recording = fmt::locateRecording(file).recording;

    fmt::CheckedRecordReader reader(recording);
    fmt::RecordView view;
    std::int32_t good = 0;
    fmt::Step step;
    while ((step = reader.next(view)) == fmt::Step::kRecord) ++good;
    EXPECT_EQ(step, fmt::Step::kDamaged);
    EXPECT_EQ(reader.next(view), fmt::Step::kDamaged);  // and stays so
    // Reads the first two raw blocks with a plain cursor, which checks nothing beyond each record.
    // If the checked reader's count equals this, it gave out nothing from the third block.
    std::int32_t in_first_two = 0;
    for (std::size_t b = 0; b < 2; ++b) {
        fmt::RecordCursor cursor(m.made.raw_blocks[b], recording.screen.canvas_bytes);
        while (cursor.next(view) == fmt::Step::kRecord) ++in_first_two;
    }
    EXPECT_EQ(good, in_first_two);
}

TEST(MappedFileTest, MapsTheFileAndSaysWhyItCannot) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("recording.exe").toStdString();
    const Made m(5);
    // Writes the made recording to disk so it can be mapped back.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(m.file.data()),
               static_cast<std::streamsize>(m.file.size()));
    auto mapped = fmt::MappedFile::open(path);
    ASSERT_TRUE(mapped.has_value());
    EXPECT_TRUE(
        std::equal(mapped->bytes().begin(), mapped->bytes().end(), m.file.begin(), m.file.end()));
    // Letting pages go does not change what is read.
    mapped->release(mapped->bytes());
    const fmt::Recording recording = fmt::locateRecording(mapped->bytes()).recording;
    EXPECT_EQ(readAll(recording).records.size(), 5u);

    const std::string empty = dir.filePath("empty").toStdString();
    // An empty file opens successfully and maps to no bytes, rather than failing.
    std::ofstream(empty).close();
    auto none = fmt::MappedFile::open(empty);
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->bytes().empty());

    // open takes an optional out-parameter that receives the errno explaining why the file could
    // not be mapped.
    int error = 0;
    EXPECT_FALSE(fmt::MappedFile::open(dir.filePath("missing").toStdString(), &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_FALSE(fmt::MappedFile::open(dir.path().toStdString(), &error));  // a folder
    EXPECT_EQ(error, EINVAL);
}

}  // namespace
