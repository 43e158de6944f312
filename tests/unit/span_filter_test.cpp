// The pixel filter of format-2 blocks: worked examples by hand, round trips through the block
// codec on recorded frames of several kinds, and the records it must refuse.
#include "recording/format/span_filter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

#include "recording/format/block_codec.h"
#include "support/recording_fixtures.h"

namespace {

namespace fmt = recording::format;
namespace ts = testing_support;
using platform::Bytes;

// A record of the given spans (position, bytes), pointer at (0, 0), delay 100.
Bytes recordOf(const std::vector<std::pair<std::int32_t, Bytes>>& spans) {
    fmt::FrameRecord record{0, 0, 100, {}};
    for (const auto& [position, data] : spans) record.spans.push_back({position, data});
    return fmt::encodeRecord(record);
}

// The span bytes of a record made by recordOf, after the filter, span by span.
std::vector<Bytes> filteredSpans(const Bytes& records, const fmt::ScreenLayout& screen) {
    Bytes out(records.size());
    EXPECT_TRUE(fmt::filterSpans(records, screen, out.data()));
    Bytes back = out;
    EXPECT_TRUE(fmt::unfilterSpans(back.data(), back.size(), screen));
    EXPECT_EQ(back, records);
    std::vector<Bytes> spans;
    for (std::size_t pos = 10; pos < out.size();) {
        const std::size_t length = platform::readLe16(out.data() + pos + 4);
        spans.emplace_back(out.begin() + static_cast<std::ptrdiff_t>(pos + 6),
                           out.begin() + static_cast<std::ptrdiff_t>(pos + 6 + length));
        pos += 6 + length;
    }
    return spans;
}

// The filter a stored block says it used; 0xFF when it does not decompress.
fmt::BlockFilter filterOf(const Bytes& block, const fmt::ScreenLayout& screen) {
    fmt::BlockFilter used = fmt::BlockFilter{0xFF};
    (void)fmt::decompressBlock(block, {fmt::kMarkedBlockFormat, screen, 16'000'000}, &used);
    return used;
}

TEST(SpanFilter, WorkedExampleOfTwoRowsOfTwoPixels) {
    // 2 x 2 screen, rows of 8 bytes. Bottom row: pixels (B, G, R) = (10, 20, 30), (15, 22, 40);
    // the row above: (12, 25, 33), (200, 0, 5).
    const Bytes records = recordOf({{55, {10, 20, 30, 15, 22, 40}}, {63, {12, 25, 33, 200, 0, 5}}});
    // Bottom row, from the left: (10, 20, 30) - 0 stored as (10-20, 20, 30-20) = (246, 20, 10);
    // (15, 22, 40) - (10, 20, 30) = (5, 2, 10) -> (3, 2, 8).
    // Upper row, from below: (12, 25, 33) - (10, 20, 30) = (2, 5, 3) -> (253, 5, 254);
    // (200, 0, 5) - (15, 22, 40) = (185, 234, 221) -> (207, 234, 243).
    EXPECT_EQ(filteredSpans(records, fmt::layoutFor(2, 2)),
              (std::vector<Bytes>{{246, 20, 10, 3, 2, 8}, {253, 5, 254, 207, 234, 243}}));
}

TEST(SpanFilter, WorkedExampleOfCutPixelsAndAPartlyCoveringRowBelow) {
    // 3 x 2 screen, rows of 12 bytes. Below: pixels 0 and 1 of the bottom row. Above: bytes 1
    // to 8 of the upper row, so pixel 0 is cut (its last two bytes stay as they are), pixel 1
    // has the pixel below it, pixel 2 has none and takes its left neighbour.
    const Bytes records =
        recordOf({{55, {1, 2, 3, 4, 5, 6}}, {68, {9, 9, 14, 15, 16, 20, 30, 40}}});
    // Pixel 1: (14, 15, 16) - (4, 5, 6) = (10, 10, 10) -> (0, 10, 0);
    // pixel 2: (20, 30, 40) - (14, 15, 16) = (6, 15, 24) -> (247, 15, 9).
    EXPECT_EQ(filteredSpans(records, fmt::layoutFor(3, 2)),
              (std::vector<Bytes>{{255, 2, 1, 0, 3, 0}, {9, 9, 0, 10, 0, 247, 15, 9}}));
}

TEST(SpanFilter, RowsThatAreNotNeighboursArePredictedFromTheLeft) {
    // Rows 1 and 3 of a 1-pixel-wide screen: no span lies directly below the second.
    const Bytes records = recordOf({{55, {10, 20, 30}}, {63, {10, 20, 30}}});
    EXPECT_EQ(filteredSpans(records, fmt::layoutFor(1, 3)),
              (std::vector<Bytes>{{246, 20, 10}, {246, 20, 10}}));
}

TEST(SpanFilter, RefusesRecordsItCannotPlaceOnTheScreen) {
    const fmt::ScreenLayout screen = fmt::layoutFor(3, 2);  // rows of 9 pixel bytes + 3 fill
    const Bytes good = recordOf({{55, Bytes(9, 1)}});
    Bytes cut = good;
    cut.pop_back();  // the span runs past the block's end
    const std::vector<Bytes> bad = {
        recordOf({{56, Bytes(9, 1)}}),   // past the row's pixel bytes
        recordOf({{64, Bytes(1, 1)}}),   // in the row's zero fill
        recordOf({{79, Bytes(1, 1)}}),   // above the top row
        recordOf({{54, Bytes(1, 1)}}),   // in the header
        cut,
        Bytes{0, 0, 0, 0, 100, 0, 0},  // a record header cut short
    };
    Bytes out(64);
    ASSERT_TRUE(fmt::filterSpans(good, screen, out.data()));
    for (const Bytes& records : bad) {
        EXPECT_FALSE(fmt::filterSpans(records, screen, out.data())) << records.size();
        Bytes copy = records;
        EXPECT_FALSE(fmt::unfilterSpans(copy.data(), copy.size(), screen)) << records.size();
        EXPECT_THROW(fmt::compressBlock(records, screen, fmt::BlockFilter::kPixelResiduals),
                     std::invalid_argument);
        // Left to themselves they are stored as they are.
        EXPECT_EQ(filterOf(fmt::compressBlock(records, screen), screen),
                  fmt::BlockFilter::kRecords);
    }
}

using Paint = std::function<std::uint32_t(int x, int y, int frame)>;

std::uint32_t rgb(int r, int g, int b) {
    return static_cast<std::uint32_t>((r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF));
}

// Grain: a fixed pseudo-random value per place and frame.
int grain(int x, int y, int frame) {
    // Unsigned arithmetic: the products wrap, as a hash should, without overflowing an int.
    const std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^
                            static_cast<std::uint32_t>(y) * 19349663u ^
                            static_cast<std::uint32_t>(frame) * 83492791u;
    return static_cast<int>((h * 2654435761u) >> 29);  // 0..7
}

// Desktop-like: a flat window with lines of "text" that scroll up a row per frame.
std::uint32_t desktop(int x, int y, int frame) {
    const int line = (y + frame) / 12;
    const bool ink = (y + frame) % 12 < 8 && (x / 6 + line) % 5 != 0 && ((x * 7 + line) % 11) < 4;
    return ink ? rgb(30, 30, 30) : rgb(250, 250, 245);
}

// Film-like: a smooth picture panned a pixel per frame, with grain.
std::uint32_t film(int x, int y, int frame) {
    const int u = x + frame;
    return rgb(80 + u / 3 + grain(x, y, frame), 60 + y / 2 + u / 5 + grain(y, x, frame),
               40 + (u + y) / 4 + grain(x, frame, y));
}

struct RoundTripCase {
    const char* name;
    int width_px, height_px, frames;
    Paint paint;
};

TEST(SpanFilter, RecordedFramesRoundTripThroughBothFilters) {
    const std::vector<RoundTripCase> cases = {
        {"desktop", 64, 40, 6, desktop},
        {"film, odd width", 61, 23, 6, film},
        {"one pixel wide", 1, 9, 5, film},
        {"1366 wide", 1366, 3, 3, film},
        // Only the green byte of a few pixels changes: spans start and end inside pixels.
        {"green only", 37, 11, 5,
         [](int x, int y, int frame) { return rgb(9, x == y + frame ? 200 : 7, 9); }},
        // Only each row's last pixel changes: spans end at the row's last pixel byte.
        {"row ends", 37, 11, 5,
         [](int x, int y, int frame) { return x == 36 ? rgb(frame, y, 3) : rgb(1, 2, 3); }},
        // Every other row changes: no span has a neighbour below.
        {"alternate rows", 20, 10, 4,
         [](int x, int y, int frame) { return y % 2 ? rgb(x * frame, y, frame) : 0x102030u; }},
    };
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ts::Frame> frames;
        for (int i = 0; i < c.frames; ++i)
            frames.push_back({ts::paintedSnapshot(c.width_px, c.height_px,
                                                  [&](int x, int y) { return c.paint(x, y, i); }),
                              static_cast<std::int16_t>(i), 0, 100});
        // A small frame buffer: several blocks, records cut at block ends.
        const std::size_t buffer = fmt::largestRecordSize(c.width_px, c.height_px) + 40;
        const ts::MadeRecording made = ts::recordFrames(c.width_px, c.height_px, frames, buffer);
        ASSERT_GT(made.raw_blocks.size(), 1u);
        const fmt::ScreenLayout screen = fmt::layoutFor(c.width_px, c.height_px);
        const fmt::BlockCoding coding{fmt::kMarkedBlockFormat, screen, buffer};
        for (std::size_t b = 0; b < made.raw_blocks.size(); ++b) {
            const Bytes& raw = made.raw_blocks[b];
            EXPECT_EQ(fmt::decompressBlock(made.blocks[b], coding), raw) << "chosen, block " << b;
            for (const fmt::BlockFilter filter :
                 {fmt::BlockFilter::kRecords, fmt::BlockFilter::kPixelResiduals}) {
                fmt::BlockFilter used = fmt::BlockFilter{0xFF};
                EXPECT_EQ(fmt::decompressBlock(fmt::compressBlock(raw, screen, filter), coding, &used),
                          raw)
                    << "filter " << int(filter) << ", block " << b;
                EXPECT_EQ(used, filter);
            }
        }
    }
}

TEST(SpanFilter, TheBlockCodecFiltersFilmButNotDesktopWork) {
    const auto chosen = [](const Paint& paint) {
        constexpr int kWidth = 320, kHeight = 200;
        std::vector<ts::Frame> frames;
        for (int i = 0; i < 4; ++i)
            frames.push_back({ts::paintedSnapshot(kWidth, kHeight,
                                                  [&](int x, int y) { return paint(x, y, i); })});
        const ts::MadeRecording made = ts::recordFrames(kWidth, kHeight, frames);
        EXPECT_EQ(made.blocks.size(), 1u);
        return filterOf(made.blocks.front(), fmt::layoutFor(kWidth, kHeight));
    };
    EXPECT_EQ(chosen(film), fmt::BlockFilter::kPixelResiduals);
    EXPECT_EQ(chosen(desktop), fmt::BlockFilter::kRecords);
}

}  // namespace
