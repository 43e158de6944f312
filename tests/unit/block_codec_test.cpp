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
    for (int trial = 0; trial < 20; ++trial) {
        Bytes records(5000 + trial * 977);
        for (auto& byte : records) byte = static_cast<std::uint8_t>(random());
        for (std::size_t at = 100; at + 12 < records.size(); at += 700) {
            std::memcpy(records.data() + at, "@#$@#$", 6);
            std::memcpy(records.data() + at + 6, "||||||", 6);
        }
        const Bytes block = fmt::compressBlock(records);
        // The compressor's own output holds them: that is what the escaping mends.
        const auto unescaped = fmt::unescapeBlockBytes(block);
        ASSERT_TRUE(unescaped.has_value());
        EXPECT_TRUE(contains(*unescaped, "@#$@#$"));
        EXPECT_EQ(std::count(block.begin(), block.end(), '@'), 0);
        EXPECT_EQ(std::count(block.begin(), block.end(), '|'), 0);
        EXPECT_FALSE(contains(block, "@#$@#$"));
        EXPECT_FALSE(contains(block, "||||||"));
        const auto back = fmt::decompressBlock(block, records.size());
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, records);
    }
}

TEST(BlockCodec, CompressesScreenLikeDataAndKeepsTheLimit) {
    Bytes records(2'000'000);
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i] = static_cast<std::uint8_t>((i / 300) & 0xFF);
    const Bytes block = fmt::compressBlock(records);
    EXPECT_LT(block.size(), records.size() / 20);
    ASSERT_TRUE(fmt::decompressBlock(block, records.size()));
    EXPECT_FALSE(fmt::decompressBlock(block, records.size() - 1));  // one byte over the limit
    EXPECT_EQ(fmt::decompressBlock(fmt::compressBlock({}), 10), Bytes{});
}

TEST(BlockCodec, RejectsBrokenBlocks) {
    Bytes records(10000);
    for (std::size_t i = 0; i < records.size(); ++i) records[i] = static_cast<std::uint8_t>(i * 7);
    const Bytes block = fmt::compressBlock(records);
    Bytes truncated(block.begin(), block.end() - 5);
    Bytes trailing = block;
    trailing.push_back(0x00);
    Bytes two_frames = block;
    two_frames.insert(two_frames.end(), block.begin(), block.end());
    Bytes garbled = block;
    garbled[garbled.size() / 2] ^= 0x5A;
    garbled[garbled.size() / 2 + 1] ^= 0x33;
    // Blocks carry a checksum: garbled content is caught, not played.
    for (const Bytes& bad : {truncated, trailing, two_frames, garbled, Bytes{}, Bytes{1, 2, 3}})
        EXPECT_FALSE(fmt::decompressBlock(bad, 1 << 20)) << bad.size();
}

}  // namespace
