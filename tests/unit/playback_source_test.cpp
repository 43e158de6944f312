// Opening a recording for playback: the failures it tells apart, the memory a screen needs,
// and the checkpoints that seeks start from.
#include "player/playback_source.h"

#include <gtest/gtest.h>

#include "recording/format/block_codec.h"
#include "recording/format/playback_memory.h"
#include "support/recording_fixtures.h"

namespace {

namespace fmt = recording::format;
using namespace player;
using platform::Bytes;

TEST(PlaybackMemoryTest, ScreensTheLimitCanHoldAndThoseItCannot) {
    struct Row {
        int width_px, height_px;
        bool fits;
        std::size_t min_checkpoints;
        int min_index_decoders;
    };
    // Full HD fits with at least 25 checkpoints and 4 index decoders, 4K with 6 and 4, 8K with
    // only 1 and 1; 10922 x 16000 does not fit at all.
    for (const Row row : {Row{1920, 1080, true, 25, 4}, Row{3840, 2160, true, 6, 4},
                          Row{7680, 4320, true, 1, 1}, Row{10922, 16000, false, 0, 0}}) {
        const auto screen = fmt::layoutFor(row.width_px, row.height_px);
        const fmt::PlaybackMemory memory =
            fmt::planPlaybackMemory(screen, fmt::frameBufferCapacity(row.width_px, row.height_px));
        EXPECT_EQ(memory.fits, row.fits) << row.width_px << "x" << row.height_px;
        EXPECT_GE(memory.checkpoint_count, row.min_checkpoints) << row.width_px;
        EXPECT_GE(memory.index_decoders, row.min_index_decoders) << row.width_px;
        // When a screen fits, the fixed bytes, one canvas per checkpoint and the index must stay
        // within kPlaybackMemoryLimitBytes together.
        if (memory.fits) {
            EXPECT_LE(memory.fixed_bytes + memory.checkpoint_count * screen.canvas_bytes +
                          memory.index_bytes,
                      fmt::kPlaybackMemoryLimitBytes);
        }
    }
}

TEST(PlaybackSourceTest, TellsForeignDamagedAndUnplayableFilesApart) {
    const auto made =
        testing_support::recordFrames(16, 8, testing_support::movingSquareFrames(16, 8, 3));
    const Bytes good = testing_support::assemble(made, testing_support::fakePlayer());
    Bytes first_block_damaged = good;
    // A bit flipped 20 bytes past the end of the player bytes, inside the first block.
    first_block_damaged[testing_support::fakePlayer().size() + 20] ^= 0x08;
    fmt::RecordingTrailer huge = made.trailer;  // what a small crafted file may declare
    // The huge trailer goes into a file with no blocks at all, so the declared screen size alone
    // must lead to kScreenTooLarge.
    platform::bmp::writeHeader(huge.screen_header.data(), 10922, 16000);
    fmt::RecordingTrailer negative = made.trailer;
    negative.frame_count = -1;
    struct Row {
        const char* name;
        Bytes file;
        OpenFailure failure;
    };
    const Row rows[] = {
        {"good", good, OpenFailure::kNone},
        {"the player alone", testing_support::fakePlayer(), OpenFailure::kNotARecording},
        {"first block damaged", first_block_damaged, OpenFailure::kDamaged},
        {"negative frame count",
         fmt::assembleRecording(testing_support::fakePlayer(), made.blocks, negative),
         OpenFailure::kDamaged},
        {"a screen too large to play",
         fmt::assembleRecording(testing_support::fakePlayer(), {}, huge),
         OpenFailure::kScreenTooLarge},
    };
    for (const Row& row : rows) {
        const PlaybackSource::Opened opened = PlaybackSource::fromBytes(row.file);
        EXPECT_EQ(opened.failure, row.failure) << row.name;
        // A source comes back exactly when the failure is kNone, and each such source must then
        // pass its background check.
        EXPECT_EQ(opened.source != nullptr, row.failure == OpenFailure::kNone) << row.name;
        if (opened.source) {
            EXPECT_EQ(opened.source->waitForCheck(), CheckState::kGood);
        }
    }
    // A path that cannot be read is reported as kNotARecording, the same as a file holding no
    // recording.
    EXPECT_EQ(PlaybackSource::open("/nonexistent/recording.exe").failure,
              OpenFailure::kNotARecording);
}

TEST(PlaybackSourceTest, ManyTinyBlocksAreSpacedByTheBlocksOpenedAsWellAsTheBytes) {
    // Pointer-only records, one block each: a few bytes of records, hundreds of blocks.
    std::vector<Bytes> blocks;
    // 400 blocks of one record each, pointer x running 1 to 400; the records add up to few bytes,
    // so the spacing has to come from the blocks opened.
    for (std::int16_t x = 1; x <= 400; ++x)
        blocks.push_back(fmt::compressBlock(fmt::encodeRecord({x, 0, 100, {}})));
    fmt::RecordingTrailer trailer;
    trailer.frame_count = 400;
    platform::bmp::writeHeader(trailer.screen_header.data(), 8, 4);
    const Bytes file = fmt::assembleRecording(testing_support::fakePlayer(), blocks, trailer);
    PlaybackOptions options;
    // A spacing of ten blocks' replay cost gives a checkpoint every ten blocks, 400 / 10 = 40 of
    // them, well under the capacity of 1000.
    options.checkpoint_spacing_bytes = 10 * kBlockReplayCostBytes;
    options.checkpoint_capacity = 1000;
    const PlaybackSource::Opened opened = PlaybackSource::fromBytes(file, options);
    ASSERT_EQ(opened.failure, OpenFailure::kNone);
    ASSERT_EQ(opened.source->waitForCheck(), CheckState::kGood);
    // A checkpoint every ten blocks: a seek opens at most ten.
    EXPECT_EQ(opened.source->checkpoints().size(), 40u);
    const auto last = opened.source->checkpoints().nearestBefore(400);
    ASSERT_NE(last, nullptr);
    // The last checkpoint before frame 400 lies at 390 or later, so a seek there replays at most
    // ten blocks.
    EXPECT_GE(last->next.records_before, 390);
}

Bytes canvasOf(std::uint8_t value) {
    // A 64-byte canvas filled with one value, so a stored canvas tells after which frame it was
    // taken.
    return Bytes(64, value);
}

TEST(CheckpointStoreTest, StaysWithinItsCapacityAndEvenlySpreadAsItThinsOut) {
    CheckpointStore store(4, 100);
    // Records of 50 bytes: a checkpoint after every second one at first.
    for (std::int32_t frame = 1; frame <= 64; ++frame) {
        store.afterRecord(fmt::RecordPosition{0, 0, frame}, 50,
                          canvasOf(static_cast<std::uint8_t>(frame)));
        ASSERT_LE(store.size(), 4u);
    }
    // Full at frames 10, 18 and 34: every other one went and the spacing doubled each time.
    EXPECT_EQ(store.spacingBytes(), 800u);
    std::vector<std::int32_t> frames;
    // Walks back from past the last frame: each step takes the nearest checkpoint strictly before
    // the target, then looks before that one, collecting them oldest first.
    for (std::int32_t target = 65; target > 0;) {
        const auto checkpoint = store.nearestBefore(target);
        if (!checkpoint) break;
        EXPECT_LT(checkpoint->next.records_before, target);
        // The canvas stored with a checkpoint is the one handed over after that many records, here
        // canvasOf of the frame number.
        EXPECT_EQ(checkpoint->canvas,
                  canvasOf(static_cast<std::uint8_t>(checkpoint->next.records_before)));
        frames.insert(frames.begin(), checkpoint->next.records_before);
        target = checkpoint->next.records_before;
    }
    EXPECT_EQ(frames, (std::vector<std::int32_t>{2, 18, 34, 50}));
    // nearestBefore needs records_before below the target, so the checkpoint after frame 2 serves
    // targets from 3 on.
    EXPECT_EQ(store.nearestBefore(2), nullptr);  // before the first: replay from the start
    EXPECT_EQ(store.nearestBefore(3)->next.records_before, 2);

    // A store of capacity 0 keeps nothing, whatever it is given.
    CheckpointStore none(0, 1);
    none.afterRecord(fmt::RecordPosition{0, 0, 1}, 50, canvasOf(1));
    EXPECT_EQ(none.nearestBefore(5), nullptr);
}

}  // namespace
