// Seeking without the sequential check: the block index that places a frame, and the rebuild
// that walks back from it. Both are held against replaying every record from the first.
#include "player/seek_rebuild.h"

#include <gtest/gtest.h>

#include <future>
#include <random>

#include "player/playback_source.h"
#include "recording/format/block_codec.h"
#include "support/recording_fixtures.h"

namespace {

namespace fmt = recording::format;
using namespace player;
using platform::Bytes;

// A 13 x 10 screen (rows of 39 pixel bytes and one byte of fill) whose frames change a random
// stretch of some rows, now and then every row, and sometimes only the pointer; the two
// bottom rows stay black until a late frame paints them.
std::vector<testing_support::Frame> stretchFrames(int count) {
    constexpr int kW = 13, kH = 10;
    // The fixed seed makes every run draw the same stretches, so the frames, and with them the
    // recorded blocks, come out the same each time.
    std::mt19937 random(17);
    std::vector<std::uint32_t> screen(kW * kH, 0);
    std::vector<testing_support::Frame> frames;
    for (int i = 0; i < count; ++i) {
        // Frames 4, 13, 22 and so on, every ninth from i = 4, repaint every row from column 0 to
        // the last.
        const bool everything = i % 9 == 4;
        // Rows 0 to 7 are visited in every frame; rows 8 and 9 only once i passes three quarters
        // of the count, which for 60 frames is from i = 46 on.
        for (int y = 0; y < kH - 2 || (i > count * 3 / 4 && y < kH); ++y) {
            // Outside the full frames about one row in three is repainted; a frame in which no row
            // is picked changes only the pointer.
            if (!everything && random() % 3 != 0) continue;
            const int a = everything ? 0 : static_cast<int>(random() % kW);
            // b lies between a and the last column: for a = 10, random() % 3 gives b = 10, 11 or
            // 12, so a stretch never runs past its row.
            const int b = everything ? kW - 1 : a + static_cast<int>(random() % (kW - a));
            // For one pixel only the (i + 1) term differs between frames, so each repaint writes a
            // value that pixel has not held before.
            for (int x = a; x <= b; ++x) screen[y * kW + x] = 0x010203u * (i + 1) + x * 7 + y;
        }
        // The pointer's x is the frame's index, its y cycles 0 to 4, and the delay is 100 + i,
        // which lets the seek test tell each record by its delay.
        frames.push_back({testing_support::paintedSnapshot(
                              kW, kH, [&](int x, int y) { return screen[y * kW + x]; }),
                          static_cast<std::int16_t>(i), static_cast<std::int16_t>(i % 5),
                          100 + i});
    }
    return frames;
}

// One recording of the given number of frames: made keeps what the recorder produced (blocks, raw
// blocks, trailer, frame count), file the bytes after the fake player, and recording the view of
// them that readers and the index work on.
struct Recorded {
    explicit Recorded(int frames) {
        made = testing_support::recordFrames(13, 10, stretchFrames(frames), 400);
        file = testing_support::assemble(made, testing_support::fakePlayer());
        recording = fmt::openRecording(file).recording;
    }
    testing_support::MadeRecording made;
    Bytes file;
    fmt::Recording recording;
};

TEST(SeekRebuildTest, EveryFrameIsTheReplayFromTheFirstRecordAndPlayingGoesOnFromIt) {
    const Recorded r(60);
    // At least eight blocks and more than fifty frames, so rebuilding a late frame has to walk
    // back across several blocks.
    ASSERT_GE(r.made.blocks.size(), 8u);
    ASSERT_GT(r.made.frame_count, 50);
    struct Case {
        const char* name;
        std::size_t checkpoints;
    };
    for (const Case c : {Case{"no checkpoints: walks back to the first record", 0},
                         Case{"checkpoints give what the walk has not reached", 6}}) {
        SCOPED_TRACE(c.name);
        PlaybackOptions options;
        options.checkpoint_capacity = c.checkpoints;
        options.checkpoint_spacing_bytes = 300;
        options.index_decoders = 3;
        auto opened = PlaybackSource::fromBytes(r.file, options);
        ASSERT_TRUE(opened.source);
        const PlaybackSource& source = *opened.source;
        // Waiting for the background check first means every checkpoint is laid before a rebuild
        // reads them.
        ASSERT_EQ(source.waitForCheck(), CheckState::kGood);
        ASSERT_EQ(source.checkpoints().size() > 0, c.checkpoints > 0);
        ASSERT_NE(source.blockIndex(), nullptr);

        // The reference replays the records once, in order: after the k-th call to next, expected
        // is the canvas of frame k, so each rebuild is held against a replay from the first record
        // without repeating it.
        fmt::RecordStream replay(r.recording);
        Bytes expected = fmt::blankCanvas(r.recording);
        fmt::RecordView record;
        for (std::int32_t frame = 1; frame <= r.made.frame_count; ++frame) {
            ASSERT_EQ(replay.next(record), fmt::Step::kRecord);
            fmt::applyRecord(record, expected.data());
            const auto rebuilt = rebuildBackwards(r.recording, *source.blockIndex(),
                                                  source.checkpoints(), frame, {}, {});
            ASSERT_TRUE(rebuilt.has_value()) << frame;
            EXPECT_EQ(rebuilt->canvas, expected) << "frame " << frame;
            EXPECT_EQ(rebuilt->pointer_x, record.pointer_x) << frame;
            EXPECT_EQ(rebuilt->pointer_y, record.pointer_y) << frame;
            EXPECT_EQ(rebuilt->delay_ms, record.delay_ms) << frame;
            // Playing on from the rebuilt frame reads the record after it.
            fmt::CheckedRecordReader on(r.recording, rebuilt->next);
            fmt::RecordView following;
            if (frame == r.made.frame_count) {
                EXPECT_EQ(on.next(following), fmt::Step::kEnd);
            } else {
                ASSERT_EQ(on.next(following), fmt::Step::kRecord) << frame;
                // recordsRead counts from the first record of the recording, so the position
                // handed back also carries how many records lie before it.
                EXPECT_EQ(on.recordsRead(), frame + 1);
                // The record after frame k is stretchFrames' index k, with delay 100 + k; frames
                // that only moved the pointer are records too, so none is skipped.
                EXPECT_EQ(following.delay_ms, 100 + frame) << "the pointer-only frames count";
            }
        }
    }
}

TEST(BlockIndexTest, PlacesEveryFrameInItsBlockAndStopsAtTheFirstBadBlock) {
    const Recorded r(60);
    std::vector<std::int32_t> records_in_block;
    for (const Bytes& raw : r.made.raw_blocks) {
        fmt::RecordCursor cursor(raw, r.recording.screen.canvas_bytes);
        fmt::RecordView view;
        std::int32_t n = 0;
        while (cursor.next(view) == fmt::Step::kRecord) ++n;
        records_in_block.push_back(n);
    }
    // The first block starts after the fake player and one separator, and each block is followed
    // by another separator.
    const std::size_t data_start = testing_support::fakePlayer().size() + fmt::kSeparatorSize;
    std::size_t block_five = data_start;
    // Adding blocks 0 to 4 with their separators gives the byte offset of block 5, the sixth
    // block.
    for (std::size_t b = 0; b < 5; ++b) block_five += r.made.blocks[b].size() + fmt::kSeparatorSize;
    const std::int32_t before_five = [&] {
        std::int32_t n = 0;
        for (std::size_t b = 0; b < 5; ++b) n += records_in_block[b];
        return n;
    }();

    struct Case {
        const char* name;
        std::function<void(Bytes&)> spoil;
        BlockIndex::State state;
        std::int32_t last_placed;  // frames after it are not placed
    };
    // Both spoils change the byte 8 bytes into block 5: one flips a bit, the other overwrites it
    // with '|'; either way the frames of blocks 0 to 4 stay placed.
    const Case cases[] = {
        {"good", [](Bytes&) {}, BlockIndex::State::kGood, r.made.frame_count},
        {"block 5 damaged", [&](Bytes& f) { f[block_five + 8] ^= 0x10; },
         BlockIndex::State::kDamaged, before_five},
        {"block 5 cut short", [&](Bytes& f) { f[block_five + 8] = '|'; },
         BlockIndex::State::kDamaged, before_five},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = r.file;
        c.spoil(file);
        const fmt::Recording recording = fmt::locateRecording(file).recording;
        const BlockIndex index(recording, 3, {});
        EXPECT_EQ(index.waitUntilDone(), c.state);
        for (std::int32_t frame = 1; frame <= r.made.frame_count; ++frame) {
            const auto block = index.blockHolding(frame);
            // Once a block is bad no later frame is placed, even though blocks 6 onward are
            // intact.
            ASSERT_EQ(block.has_value(), frame <= c.last_placed) << frame;
            if (!block) continue;
            // A block holds frame f when records_before < f <= records_before + records: with 10
            // records before it and 7 of its own, frames 11 to 17.
            EXPECT_LT(block->records_before, frame);
            EXPECT_GE(block->records_before + block->records, frame);
            EXPECT_EQ(block->records, records_in_block[block->number]);
        }
    }
    // A frame near the end is placed from the end while the first block is still held back.
    {
        SCOPED_TRACE("counted from the end");
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        // Built without starting, so the hook is in place before any block is decoded; it then
        // keeps block 0 from being decoded until release is set.
        BlockIndex index(r.recording, 2, {}, /*start_now=*/false);
        index.setBeforeDecode([released](std::size_t block) {
            if (block == 0) released.wait();
        });
        index.start();
        const std::int32_t last = r.made.frame_count;
        // The last frame is placed although block 0 is not yet decoded, so the index can count it
        // back from the end.
        const auto block = index.blockHolding(last);
        ASSERT_TRUE(block.has_value());
        EXPECT_EQ(block->number, r.made.blocks.size() - 1);
        EXPECT_EQ(block->records_before + block->records, last);
        EXPECT_EQ(block->records, records_in_block.back());
        // An empty checkpoint store (capacity 0): the rebuild rests on the partial index alone and
        // must still equal rebuildScreen's replay from the start.
        const auto rebuilt = rebuildBackwards(r.recording, index, CheckpointStore(0, 1), last, {}, {});
        ASSERT_TRUE(rebuilt.has_value());
        EXPECT_EQ(rebuilt->canvas, *fmt::rebuildScreen(r.recording, last));
        // The hook waits on released with no limit, so without this the index would never get past
        // block 0 and waitUntilDone would not return.
        release.set_value();
        EXPECT_EQ(index.waitUntilDone(), BlockIndex::State::kGood);
    }
    // A trailer that counts one record too many or too few.
    for (const int wrong : {-1, 1}) {
        fmt::RecordingTrailer trailer = r.made.trailer;
        trailer.frame_count += wrong;
        const Bytes file =
            fmt::assembleRecording(testing_support::fakePlayer(), r.made.blocks, trailer);
        const fmt::Recording recording = fmt::locateRecording(file).recording;
        const BlockIndex index(recording, 2, {});
        EXPECT_EQ(index.waitUntilDone(), BlockIndex::State::kDamaged) << wrong;
    }
}

}  // namespace
