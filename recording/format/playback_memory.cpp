#include "recording/format/playback_memory.h"

#include <algorithm>

namespace recording::format {

PlaybackMemory planPlaybackMemory(const ScreenLayout& screen, std::size_t max_block_bytes,
                                  std::size_t limit_bytes, std::size_t checkpoint_budget_bytes) {
    const std::size_t picture_bytes =
        static_cast<std::size_t>(screen.width_px) * static_cast<std::size_t>(screen.height_px) * 3;
    PlaybackMemory memory;
    memory.fixed_bytes = 3 * screen.canvas_bytes + 2 * picture_bytes + 2 * max_block_bytes;
    memory.fits = screen.canvas_bytes > 0 && memory.fixed_bytes <= limit_bytes;
    if (memory.fits)
        memory.checkpoint_count =
            std::min(checkpoint_budget_bytes, limit_bytes - memory.fixed_bytes) /
            screen.canvas_bytes;
    return memory;
}

}  // namespace recording::format
