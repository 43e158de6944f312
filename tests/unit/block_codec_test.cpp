// Compressed frame blocks and the escaping that keeps both separators out of them.
#include "recording/format/block_codec.h"

#include <gtest/gtest.h>

#include <random>

namespace {

namespace fmt = recording::format;
using platform::Bytes;

bool contains(const Bytes& bytes, std::string_view needle) {
    return std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end()) != bytes.end();
}

// The two ways blocks are stored: format 1 (the first recordings) and format 2 (a filter mark,
// here 0: these byte runs are no records the pixel filter could take).
struct Format {
    const char* name;
    int format;
    Bytes (*compress)(platform::ByteView records);
};
const Format kFormats[] = {
    {"format 1", fmt::kClassicBlockFormat,
     [](platform::ByteView records) { return fmt::compressClassicBlock(records); }},
    {"format 2", fmt::kMarkedBlockFormat,
     [](platform::ByteView records) { return fmt::compressBlock(records, fmt::layoutFor(64, 64)); }},
};
fmt::BlockCoding codingFor(const Format& format, std::size_t max_bytes) {
    return {format.format, fmt::layoutFor(64, 64), max_bytes};
}

TEST(BlockEscaping, MapsTheThreeSpecialBytes) {
    const Bytes raw{'a', '@', '|', 0x7E, 0x01, '#'};
    const Bytes escaped = fmt::escapeBlockBytes(raw);
    EXPECT_EQ(escaped, (Bytes{'a', 0x7E, 0x01, 0x7E, 0x02, 0x7E, 0x03, 0x01, '#'}));
    EXPECT_EQ(fmt::unescapeBlockBytes(escaped), raw);
}

TEST(BlockEscaping, RejectsWhatTheEscaperNeverWrites) {
    for (const Bytes& bad :
         {Bytes{'x', 0x7E}, Bytes{0x7E, 0x04}, Bytes{0x7E, 0x00}, Bytes{'@'}, Bytes{'a', '|'}})
        EXPECT_FALSE(fmt::unescapeBlockBytes(bad)) << bad.size();
}

TEST(BlockCodec, BlocksThatWouldHoldTheSeparatorsRoundTripWithoutThem) {
    // Random bytes do not compress, so zstd stores them as they are: the separators planted in
    // them would reach the file unescaped.
    std::mt19937 random(42);
    for (const Format& format : kFormats)
    for (int trial = 0; trial < 20; ++trial) {
        SCOPED_TRACE(format.name);
        Bytes records(5000 + trial * 977);
        for (auto& byte : records) byte = static_cast<std::uint8_t>(random());
        for (std::size_t at = 100; at + 12 < records.size(); at += 700) {
            std::memcpy(records.data() + at, "@#$@#$", 6);
            std::memcpy(records.data() + at + 6, "||||||", 6);
        }
        const Bytes block = format.compress(records);
        // The compressor's own output holds them: that is what the escaping mends.
        const std::size_t mark = format.format == fmt::kMarkedBlockFormat ? 1 : 0;
        const auto unescaped = fmt::unescapeBlockBytes(platform::ByteView(block).subspan(mark));
        ASSERT_TRUE(unescaped.has_value());
        EXPECT_TRUE(contains(*unescaped, "@#$@#$"));
        EXPECT_EQ(std::count(block.begin(), block.end(), '@'), 0);
        EXPECT_EQ(std::count(block.begin(), block.end(), '|'), 0);
        EXPECT_FALSE(contains(block, "@#$@#$"));
        EXPECT_FALSE(contains(block, "||||||"));
        const auto back = fmt::decompressBlock(block, codingFor(format, records.size()));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, records);
    }
}

TEST(BlockCodec, CompressesScreenLikeDataAndKeepsTheLimit) {
    Bytes records(2'000'000);
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i] = static_cast<std::uint8_t>((i / 300) & 0xFF);
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.name);
        const Bytes block = format.compress(records);
        EXPECT_LT(block.size(), records.size() / 20);
        ASSERT_TRUE(fmt::decompressBlock(block, codingFor(format, records.size())));
        // One byte over the limit.
        EXPECT_FALSE(fmt::decompressBlock(block, codingFor(format, records.size() - 1)));
        EXPECT_EQ(fmt::decompressBlock(format.compress({}), codingFor(format, 10)), Bytes{});
    }
}

TEST(BlockCodec, RejectsBrokenBlocks) {
    Bytes records(10000);
    for (std::size_t i = 0; i < records.size(); ++i) records[i] = static_cast<std::uint8_t>(i * 7);
    for (const Format& format : kFormats) {
    SCOPED_TRACE(format.name);
    const Bytes block = format.compress(records);
    Bytes truncated(block.begin(), block.end() - 5);
    Bytes trailing = block;
    trailing.push_back(0x00);
    Bytes two_frames = block;
    const std::size_t mark = format.format == fmt::kMarkedBlockFormat ? 1 : 0;
    two_frames.insert(two_frames.end(), block.begin() + mark, block.end());
    Bytes garbled = block;
    garbled[garbled.size() / 2] ^= 0x5A;
    garbled[garbled.size() / 2 + 1] ^= 0x33;
    // Blocks carry a checksum: garbled content is caught, not played.
    for (const Bytes& bad : {truncated, trailing, two_frames, garbled, Bytes{}, Bytes{1, 2, 3}})
        EXPECT_FALSE(fmt::decompressBlock(bad, codingFor(format, 1 << 20))) << bad.size();
    }
}

TEST(BlockCodec, AMarkedBlockNeedsAKnownMarkThatFitsItsRecords) {
    Bytes records(10000);
    for (std::size_t i = 0; i < records.size(); ++i) records[i] = static_cast<std::uint8_t>(i * 7);
    const fmt::BlockCoding marked{fmt::kMarkedBlockFormat, fmt::layoutFor(64, 64), 1 << 20};
    fmt::BlockFilter filter = fmt::BlockFilter::kPixelResiduals;
    ASSERT_EQ(fmt::decompressBlock(fmt::compressBlock(records, marked.screen), marked, &filter),
              records);
    EXPECT_EQ(filter, fmt::BlockFilter::kRecords);

    // Sound frames whose content ends in a mark that does not fit: unknown, missing, or 1 on
    // bytes that are no records.
    const auto withMark = [&](std::optional<std::uint8_t> mark) {
        Bytes content = records;
        if (mark) content.push_back(*mark);
        return fmt::compressClassicBlock(content);
    };
    ASSERT_EQ(fmt::decompressBlock(withMark(0), marked), records);
    for (const Bytes& bad : {withMark(2), withMark(0x7E), withMark(1), fmt::compressClassicBlock({})})
        EXPECT_FALSE(fmt::decompressBlock(bad, marked));
    // A format-2 block read as format 1 keeps its mark; there is no format 3.
    const Bytes block = fmt::compressBlock(records, marked.screen);
    EXPECT_EQ(fmt::decompressBlock(block, {fmt::kClassicBlockFormat, marked.screen, 1 << 20})->size(),
              records.size() + 1);
    EXPECT_FALSE(fmt::decompressBlock(block, {3, marked.screen, 1 << 20}));
}

}  // namespace
