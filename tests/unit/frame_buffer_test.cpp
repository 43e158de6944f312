// Turning snapshots into records: the row comparison and the frame buffer with its flushes.
#include <gtest/gtest.h>

#include <random>

#include "recording/format/recording_reader.h"
#include "support/recording_fixtures.h"

namespace {

namespace fmt = recording::format;
using platform::Bytes;
using platform::ByteView;

// The spans of the records in bytes, decoded by the reader.
std::vector<fmt::FrameRecord> decodeRecords(ByteView block, std::size_t canvas_bytes) {
    std::vector<fmt::FrameRecord> records;
    fmt::RecordCursor cursor(block, canvas_bytes);
    fmt::RecordView view;
    fmt::Step step;
    while ((step = cursor.next(view)) == fmt::Step::kRecord) {
        fmt::FrameRecord record{view.pointer_x, view.pointer_y, view.delay_ms, {}};
        const std::uint8_t* p = view.spans.data();
        for (int i = 0; i < view.span_count; ++i) {
            const auto length = platform::readLe16(p + 4);
            record.spans.push_back(
                {static_cast<std::int32_t>(platform::readLe32(p)), Bytes(p + 6, p + 6 + length)});
            p += 6 + length;
        }
        records.push_back(record);
    }
    EXPECT_EQ(step, fmt::Step::kEnd);
    return records;
}

// One record: current compared with previous in a buffer sized for the screen.
fmt::FrameRecord recordOf(const Bytes& previous, const Bytes& current, int w, int h) {
    const auto screen = fmt::layoutFor(w, h);
    fmt::FrameBuffer buffer = fmt::FrameBuffer::forScreen(w, h);
    const auto no_flush = [](ByteView) { FAIL() << "unexpected flush"; };
    fmt::appendChangedRows(previous, current, screen, buffer, no_flush);
    buffer.closeRecord(1, 2, 140, no_flush);
    const auto records = decodeRecords(buffer.closedRecords(), screen.canvas_bytes);
    EXPECT_EQ(records.size(), 1u);
    return records.empty() ? fmt::FrameRecord{} : records[0];
}

std::optional<fmt::ChangedStretch> naiveStretch(const Bytes& a, const Bytes& b) {
    std::optional<fmt::ChangedStretch> stretch;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        if (!stretch) stretch = fmt::ChangedStretch{i, i};
        stretch->last = i;
    }
    return stretch;
}

TEST(RowComparison, FindsTheFirstAndLastDifferenceAtEveryOffset) {
    std::mt19937 random(7);
    for (std::size_t length : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 63u, 4098u}) {
        for (int trial = 0; trial < 200; ++trial) {
            Bytes a(length), b;
            for (auto& byte : a) byte = static_cast<std::uint8_t>(random());
            b = a;
            const int changes = static_cast<int>(random() % 3);
            for (int c = 0; c < changes; ++c)
                b[random() % length] ^= static_cast<std::uint8_t>(1 + random() % 255);
            ASSERT_EQ(fmt::findChangedStretch(a.data(), b.data(), length), naiveStretch(a, b))
                << "length " << length << " trial " << trial;
        }
    }
}

struct RowCase {
    const char* name;
    int width_px;
    std::vector<int> changed_x;  // pixels of the top row that change
    int expected_first_byte;     // within the row, or -1 for no span
    int expected_length;
};

void PrintTo(const RowCase& c, std::ostream* os) {
    *os << c.name;
}

class RowSpans : public ::testing::TestWithParam<RowCase> {};

TEST_P(RowSpans, CoverFirstToLastChangedByteOfTheRow) {
    const RowCase& c = GetParam();
    const int w = c.width_px, h = 3;
    const Bytes previous =
        testing_support::paintedSnapshot(w, h, [](int x, int) { return 0x102030u + x; });
    Bytes current = previous;
    const std::size_t stride = platform::bmp::rowStride(w);
    const std::size_t top_row = 54 + stride * (h - 1);
    for (int x : c.changed_x) current[top_row + x * 3 + 1] ^= 0xFF;  // green only
    // The zero fill differs too: it must never be compared nor stored.
    for (std::size_t pad = w * 3; pad < stride; ++pad) current[top_row + pad] = 0xAB;

    const fmt::FrameRecord record = recordOf(previous, current, w, h);
    if (c.expected_first_byte < 0) {
        EXPECT_TRUE(record.spans.empty());
        return;
    }
    ASSERT_EQ(record.spans.size(), 1u);
    EXPECT_EQ(record.spans[0].position,
              static_cast<std::int32_t>(top_row + c.expected_first_byte + 1));
    ASSERT_EQ(record.spans[0].data.size(), static_cast<std::size_t>(c.expected_length));
    EXPECT_TRUE(
        std::equal(record.spans[0].data.begin(), record.spans[0].data.end(),
                   current.begin() + static_cast<std::ptrdiff_t>(top_row + c.expected_first_byte)));
}

INSTANTIATE_TEST_SUITE_P(Cases, RowSpans,
                         ::testing::Values(RowCase{"unchanged", 10, {}, -1, 0},
                                           RowCase{"one_pixel", 10, {4}, 13, 1},
                                           RowCase{"both_ends", 10, {0, 9}, 1, 28},
                                           // 1366 x 3 = 4098 pixel bytes in a 4100-byte row
                                           RowCase{"wide_last_pixel", 1366, {1365}, 4096, 1},
                                           RowCase{"wide_whole_row", 1366, {0, 1365}, 1, 4096},
                                           RowCase{"padding_only", 1366, {}, -1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RowComparison, FirstRecordHasASpanForEveryRowThatIsNotBlack) {
    const int w = 1366, h = 12;
    // Rows 0, 5 and 11 (from the top) are black; row 7 has a single lit pixel at its end.
    const Bytes first = testing_support::paintedSnapshot(w, h, [](int x, int y) -> std::uint32_t {
        if (y == 0 || y == 5 || y == 11) return 0;
        if (y == 7) return x == w - 1 ? 0x000001u : 0;
        return 0x010101u * static_cast<std::uint32_t>(1 + (x + y) % 200);
    });
    const fmt::FrameRecord record = recordOf(Bytes(first.size(), 0), first, w, h);
    ASSERT_EQ(record.spans.size(), 9u);
    int previous_position = 0;
    for (const auto& span : record.spans) {
        EXPECT_GT(span.position, previous_position);  // bottom row first, upward
        previous_position = span.position;
        const std::size_t offset_in_row = (span.position - 55) % 4100;
        EXPECT_LE(offset_in_row + span.data.size(), 4098u);  // never the row's zero fill
    }
    // Stored row 5 (from the bottom) is screen row 7: its span is the one lit byte.
    EXPECT_EQ(record.spans[3].position, 55 + 4 * 4100 + 4095);  // blue byte of x = 1365
    EXPECT_EQ(record.spans[3].data, Bytes{0x01});
    EXPECT_EQ(record.pointer_x, 1);
    EXPECT_EQ(record.delay_ms, 140);
}

TEST(FrameBufferTest, PointerOnlyRecordIsTenBytes) {
    fmt::FrameBuffer buffer(1000);
    buffer.closeRecord(-5, 300, 123, [](ByteView) {});
    ASSERT_EQ(buffer.closedRecords().size(), 10u);
    const auto records = decodeRecords(buffer.closedRecords(), 1000);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], (fmt::FrameRecord{-5, 300, 123, {}}));
    EXPECT_EQ(fmt::encodeRecord(records[0]),
              Bytes(buffer.closedRecords().begin(), buffer.closedRecords().end()));
}

// Fills the buffer to write offset 15,999,000: one closed record, then an open record of
// large spans.
struct NearlyFull {
    fmt::FrameBuffer buffer{fmt::kClassicFrameBufferSize};
    std::vector<Bytes> flushed;
    fmt::FrameBuffer::FlushSink sink = [this](ByteView r) {
        flushed.emplace_back(r.begin(), r.end());
    };
    Bytes closed_record;

    NearlyFull() {
        const Bytes data(30000, 0x5A);
        buffer.appendSpan(55, data.data(), 1000, sink);
        buffer.closeRecord(1, 1, 100, sink);
        closed_record.assign(buffer.closedRecords().begin(), buffer.closedRecords().end());
        while (buffer.writeOffset() + 30006 <= 15'999'000)
            buffer.appendSpan(55, data.data(), data.size(), sink);
        const std::size_t rest = 15'999'000 - buffer.writeOffset() - 6;
        buffer.appendSpan(55, data.data(), rest, sink);
    }
};

TEST(FrameBufferTest, FlushesExactlyWhenTheSpanAndNextHeaderWouldNotFit) {
    {
        NearlyFull full;
        ASSERT_EQ(full.buffer.writeOffset(), 15'999'000u);
        EXPECT_FALSE(full.buffer.needsFlushFor(984));  // 15,999,000 + 984 + 16 = 16,000,000
        const Bytes span(984, 0x11);
        full.buffer.appendSpan(55, span.data(), span.size(), full.sink);
        EXPECT_TRUE(full.flushed.empty());
        EXPECT_EQ(full.buffer.writeOffset(), 15'999'990u);
    }
    {
        NearlyFull full;
        EXPECT_TRUE(full.buffer.needsFlushFor(985));
        const std::size_t open_bytes = full.buffer.writeOffset() - full.buffer.frameStart();
        const int open_spans = full.buffer.openSpanCount();
        const Bytes span(985, 0x22);
        full.buffer.appendSpan(99, span.data(), span.size(), full.sink);

        // The flushed block holds exactly the closed record ...
        ASSERT_EQ(full.flushed.size(), 1u);
        EXPECT_EQ(full.flushed[0], full.closed_record);
        // ... and the open record goes on at the start of the buffer, its spans kept.
        EXPECT_EQ(full.buffer.frameStart(), 0u);
        EXPECT_EQ(full.buffer.writeOffset(), open_bytes + 6 + 985);
        full.buffer.closeRecord(7, 8, 150, full.sink);
        full.buffer.flushClosedRecords(full.sink);
        ASSERT_EQ(full.flushed.size(), 2u);
        const auto records = decodeRecords(full.flushed[1], 64'000'000);
        ASSERT_EQ(records.size(), 1u);
        ASSERT_EQ(records[0].spans.size(), static_cast<std::size_t>(open_spans + 1));
        EXPECT_EQ(records[0].spans.back(), (fmt::RowSpan{99, span}));
        EXPECT_EQ(records[0].spans.front().data, Bytes(30000, 0x5A));
        EXPECT_EQ(full.buffer.frameCount(), 2);
    }
}

TEST(FrameBufferTest, ManyPointerOnlyRecordsNeverRunPastTheBuffer) {
    fmt::FrameBuffer buffer(100);
    std::vector<Bytes> flushed;
    const auto sink = [&](ByteView r) { flushed.emplace_back(r.begin(), r.end()); };
    for (int i = 0; i < 50; ++i) {
        buffer.closeRecord(static_cast<std::int16_t>(i), 0, 100, sink);
        ASSERT_LE(buffer.writeOffset(), buffer.capacity());
    }
    buffer.flushClosedRecords(sink);
    std::size_t records = 0;
    for (const Bytes& block : flushed) {
        EXPECT_EQ(block.size() % 10, 0u);
        records += decodeRecords(block, 100).size();
    }
    EXPECT_EQ(records, 50u);
}

TEST(FrameBufferTest, FullChangeOfA4kScreenIsStoredWhole) {
    const int w = 3840, h = 2160;
    const std::size_t largest = 10 + h * (6 + w * 3);
    ASSERT_EQ(largest, 24'896'170u);
    EXPECT_GE(fmt::frameBufferCapacity(w, h), largest + 10);
    EXPECT_EQ(fmt::frameBufferCapacity(1920, 1080), fmt::kClassicFrameBufferSize);

    const auto screen = fmt::layoutFor(w, h);
    Bytes previous(screen.canvas_bytes, 0);
    Bytes current(screen.canvas_bytes, 0x80);
    std::vector<Bytes> flushed;
    const auto sink = [&](ByteView r) { flushed.emplace_back(r.begin(), r.end()); };

    fmt::FrameBuffer buffer = fmt::FrameBuffer::forScreen(w, h);
    // A small record first, so that the big one must flush it and then fit on its own.
    buffer.closeRecord(3, 3, 100, sink);
    EXPECT_EQ(fmt::appendChangedRows(previous, current, screen, buffer, sink), h);
    buffer.closeRecord(4, 4, 100, sink);
    buffer.flushClosedRecords(sink);
    ASSERT_EQ(flushed.size(), 2u);
    EXPECT_EQ(flushed[0].size(), 10u);
    EXPECT_EQ(flushed[1].size(), largest);

    // The classic 16,000,000-byte buffer cannot hold it: it says so instead of writing past
    // its end.
    fmt::FrameBuffer classic(fmt::kClassicFrameBufferSize);
    EXPECT_THROW(fmt::appendChangedRows(previous, current, screen, classic, sink),
                 std::length_error);
}

TEST(FrameBufferTest, RejectsSnapshotsSmallerThanTheScreen) {
    const auto screen = fmt::layoutFor(10, 10);
    fmt::FrameBuffer buffer = fmt::FrameBuffer::forScreen(10, 10);
    const Bytes small(100, 0), right(screen.canvas_bytes, 0);
    EXPECT_THROW(fmt::appendChangedRows(right, small, screen, buffer, [](ByteView) {}),
                 std::invalid_argument);
}

TEST(FrameBufferTest, RecordableScreens) {
    EXPECT_TRUE(fmt::isRecordableScreen(1, 1));
    EXPECT_TRUE(fmt::isRecordableScreen(7680, 4320));
    EXPECT_TRUE(fmt::isRecordableScreen(10922, 4000));
    EXPECT_FALSE(fmt::isRecordableScreen(10923, 100));  // a row's span length exceeds int16
    EXPECT_FALSE(fmt::isRecordableScreen(0, 100));
    EXPECT_FALSE(fmt::isRecordableScreen(10000, 30000));  // larger than the player accepts
    // Within the fields and the reader's limit, but more than the player can play within its
    // memory limit: a recording of it could never be played.
    EXPECT_FALSE(fmt::isRecordableScreen(10922, 6000));
}

}  // namespace
