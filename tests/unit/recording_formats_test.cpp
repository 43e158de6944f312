// Recordings of both formats: a format-1 file written by the recorder before format 2 existed
// (tests/fixtures/format1_recording.bin) still plays pixel-exact, the same frames recorded
// today give a format-2 file, and a damaged filter mark makes a recording damaged.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include "recording/format/checked_records.h"
#include "recording/format/recording_reader.h"
#include "support/recording_fixtures.h"

namespace {

namespace fmt = recording::format;
namespace ts = testing_support;
using platform::Bytes;

constexpr int kWidth = 37, kHeight = 11;

// The frames the fixture was recorded from: an odd-width screen of grain with a square walking
// across it, a record per block.
std::vector<ts::Frame> fixtureFrames() {
    std::vector<ts::Frame> frames;
    for (int i = 0; i < 7; ++i) {
        frames.push_back(
            {ts::paintedSnapshot(kWidth, kHeight,
                                 [&](int x, int y) -> std::uint32_t {
                                     if (x >= i * 4 && x < i * 4 + 6 && y >= 2 && y < 7)
                                         return 0x20A0F0u + static_cast<std::uint32_t>(i);
                                     const unsigned grain =
                                         (static_cast<unsigned>(x * 73 + y * 151 + i * 29) *
                                          2654435761u) >>
                                         28;
                                     return (static_cast<std::uint32_t>(x * 5 + grain) << 16) |
                                            (static_cast<std::uint32_t>(y * 20) << 8) |
                                            (grain * 9);
                                 }),
             static_cast<std::int16_t>(i * 5), static_cast<std::int16_t>(i), 100 + i * 10});
    }
    return frames;
}

Bytes readFixture() {
    std::ifstream in(QH_FIXTURE_DIR "/format1_recording.bin", std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Every frame rebuilt from the file equals the snapshot it was recorded from, pointer and delay
// included.
void expectFrames(const Bytes& file, int expected_format) {
    const std::vector<ts::Frame> frames = fixtureFrames();
    const fmt::OpenedRecording opened = fmt::openRecording(file);
    ASSERT_EQ(opened.error, fmt::ReadError::kNone);
    EXPECT_EQ(opened.recording.block_format, expected_format);
    ASSERT_EQ(fmt::validateRecords(opened.recording), fmt::ReadError::kNone);
    ASSERT_EQ(opened.recording.trailer.frame_count, static_cast<int>(frames.size()));
    Bytes canvas = fmt::blankCanvas(opened.recording);
    fmt::CheckedRecordReader reader(opened.recording);
    fmt::RecordView record;
    for (const ts::Frame& frame : frames) {
        ASSERT_EQ(reader.next(record), fmt::Step::kRecord);
        fmt::applyRecord(record, canvas.data());
        EXPECT_EQ(record.pointer_x, frame.pointer_x);
        EXPECT_EQ(record.delay_ms, frame.delay_ms);
        EXPECT_TRUE(std::equal(canvas.begin() + 54, canvas.end(), frame.snapshot.begin() + 54));
    }
    EXPECT_EQ(reader.next(record), fmt::Step::kEnd);
}

TEST(RecordingFormats, AFormatOneRecordingPlaysPixelExact) {
    const Bytes file = readFixture();
    ASSERT_EQ(file.size(), 7596u);
    expectFrames(file, fmt::kClassicBlockFormat);
}

TEST(RecordingFormats, TheSameFramesRecordedTodayAreFormatTwo) {
    const ts::MadeRecording made =
        ts::recordFrames(kWidth, kHeight, fixtureFrames(), std::size_t{2000});
    const Bytes file = ts::assemble(made, ts::fakePlayer());
    EXPECT_TRUE(std::equal(fmt::kArchiveText.begin(), fmt::kArchiveText.end(),
                           file.end() - static_cast<std::ptrdiff_t>(fmt::kArchiveText.size())));
    expectFrames(file, fmt::kMarkedBlockFormat);
}

TEST(RecordingFormats, ADamagedFilterMarkIsDamage) {
    // Frames of noise: their residuals do not compress, so zstd stores the frame's content as it
    // is and the mark is the last byte before the 4-byte checksum.
    std::mt19937 random(7);
    std::vector<ts::Frame> frames;
    for (int i = 0; i < 4; ++i)
        frames.push_back({ts::paintedSnapshot(kWidth, kHeight, [&](int, int) {
            return static_cast<std::uint32_t>(random()) & 0xFFFFFFu;
        })});
    ts::MadeRecording made = ts::recordFrames(kWidth, kHeight, frames, std::size_t{2000});
    const fmt::ScreenLayout screen = fmt::layoutFor(kWidth, kHeight);
    for (std::size_t b = 0; b < made.blocks.size(); ++b)
        made.blocks[b] = fmt::compressBlock(made.raw_blocks[b], screen,
                                            b % 2 ? fmt::BlockFilter::kPixelResiduals
                                                  : fmt::BlockFilter::kRecords);
    ASSERT_EQ(fmt::validateRecords(fmt::openRecording(ts::assemble(made, ts::fakePlayer())).recording),
              fmt::ReadError::kNone);
    for (const std::size_t b : {std::size_t{2}, std::size_t{3}}) {
        for (const std::uint8_t damaged_mark : {std::uint8_t(1 - b % 2), std::uint8_t{9}}) {
            Bytes frame = *fmt::unescapeBlockBytes(made.blocks[b]);
            ASSERT_EQ(frame[frame.size() - 5], b % 2) << "the mark is stored as it is";
            frame[frame.size() - 5] = damaged_mark;
            ts::MadeRecording damaged = made;
            damaged.blocks[b] = fmt::escapeBlockBytes(frame);
            const Bytes file = ts::assemble(damaged, ts::fakePlayer());
            const fmt::OpenedRecording opened = fmt::openRecording(file);
            ASSERT_EQ(opened.error, fmt::ReadError::kNone);
            EXPECT_EQ(fmt::validateRecords(opened.recording), fmt::ReadError::kDamaged);
            // Records before the damaged block play; then the reader stops with damage.
            fmt::CheckedRecordReader reader(opened.recording);
            fmt::RecordView record;
            for (std::size_t r = 0; r < b; ++r) ASSERT_EQ(reader.next(record), fmt::Step::kRecord);
            EXPECT_EQ(reader.next(record), fmt::Step::kDamaged) << b << " " << int(damaged_mark);
        }
    }
}

}  // namespace
