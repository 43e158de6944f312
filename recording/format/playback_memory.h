// How much memory playing a recording may take: what playing its screen needs whatever the
// recording's length, and a share for the player's checkpoints. A screen whose needs alone
// exceed the limit is not played (the player says so) rather than risking an abort midway: a
// recording declares its screen size, and a small file may declare a huge screen. The recorder
// records only screens that fit (isRecordableScreen).
#pragma once

#include <cstddef>

#include "recording/format/records.h"

namespace recording::format {

// Everything the playback of one recording holds (an 8K screen fits).
inline constexpr std::size_t kPlaybackMemoryLimitBytes = std::size_t{1} << 30;
// Of that, at most this much for checkpoints.
inline constexpr std::size_t kCheckpointBudgetBytes = std::size_t{160} << 20;

// The index that finds and counts the blocks on several threads takes one decompressed block
// per thread, up to this many threads, from what the fixed needs leave; none fit: seeks replay
// the sequential way.
inline constexpr int kMaxIndexDecoders = 4;
// Its list of blocks, at most this long (about 40 bytes an entry).
inline constexpr std::size_t kBlockIndexEntryBytes = 40;

struct PlaybackMemory {
    bool fits = false;
    std::size_t fixed_bytes = 0;       // canvases, pictures, decompressed blocks, seek rows
    int index_decoders = 0;            // threads of the block index
    std::size_t index_bytes = 0;       // their blocks and working memory, and the index itself
    std::size_t checkpoint_count = 0;  // canvases the checkpoint share holds
};

// Playing needs the worker's canvas, the checker's, one more for a checkpoint a seek holds
// while the store drops it, a picture being shown and one being made (3 bytes a pixel), one
// decompressed block each for the worker and the checker with the working memory of their
// decoders, and for a seek the list of the stretches of each row it has filled. The
// checkpoints and then the block index get shares of what is left.
PlaybackMemory planPlaybackMemory(const ScreenLayout& screen, std::size_t max_block_bytes,
                                  std::size_t limit_bytes = kPlaybackMemoryLimitBytes,
                                  std::size_t checkpoint_budget_bytes = kCheckpointBudgetBytes,
                                  std::size_t max_indexed_blocks = std::size_t{1} << 18);

// What a seek keeps per row of the screen while it fills the rows from the newest record.
inline constexpr std::size_t kSeekRowBytes = 64;

}  // namespace recording::format
