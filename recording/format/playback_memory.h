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
inline constexpr std::size_t kCheckpointBudgetBytes = std::size_t{192} << 20;

struct PlaybackMemory {
    bool fits = false;
    std::size_t fixed_bytes = 0;       // canvases, pictures and decompressed blocks
    std::size_t checkpoint_count = 0;  // canvases the checkpoint share holds
};

// Playing needs the worker's canvas, the checker's, one more for a checkpoint a seek holds
// while the store drops it, a picture being shown and one being made (3 bytes a pixel), and one
// decompressed block each for the worker and the checker.
PlaybackMemory planPlaybackMemory(const ScreenLayout& screen, std::size_t max_block_bytes,
                                  std::size_t limit_bytes = kPlaybackMemoryLimitBytes,
                                  std::size_t checkpoint_budget_bytes = kCheckpointBudgetBytes);

}  // namespace recording::format
