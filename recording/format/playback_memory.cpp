/*
 * Sizes the playback of one recording. The fixed needs come first, from the screen's canvas, its
 * pixel count and its largest block. Checkpoints then take whole canvases out of what the limit
 * leaves, and the block index takes whole decompressed blocks from whatever remains beyond its
 * list.
 */
#include "recording/format/playback_memory.h"

#include <algorithm>

#include "recording/format/block_codec.h"

namespace recording::format {

PlaybackMemory planPlaybackMemory(const ScreenLayout& screen, std::size_t max_block_bytes,
                                  std::size_t limit_bytes, std::size_t checkpoint_budget_bytes,
                                  std::size_t max_indexed_blocks) {
    const std::size_t picture_bytes =
        static_cast<std::size_t>(screen.width_px) * static_cast<std::size_t>(screen.height_px) * 3;
    const std::size_t block_bytes = max_block_bytes + 1 + blockDecodeWorkingBytes();
    PlaybackMemory memory;
    memory.fixed_bytes = 3 * screen.canvas_bytes + 2 * picture_bytes + 2 * block_bytes +
                         static_cast<std::size_t>(screen.height_px) * kSeekRowBytes;
    memory.fits = screen.canvas_bytes > 0 && memory.fixed_bytes <= limit_bytes;
    if (!memory.fits) return memory;
    std::size_t left = limit_bytes - memory.fixed_bytes;
    // Example: 300,000,000 bytes left and 8,000,000-byte canvases give min(167,772,160,
    // 300,000,000) / 8,000,000 = 20 checkpoints, leaving 140,000,000; canvas_bytes is known
    // non-zero here.
    memory.checkpoint_count = std::min(checkpoint_budget_bytes, left) / screen.canvas_bytes;
    left -= memory.checkpoint_count * screen.canvas_bytes;
    const std::size_t list_bytes = max_indexed_blocks * kBlockIndexEntryBytes;
    // With those 140,000,000 bytes, a 10,485,760-byte list and 20,000,000-byte blocks, 6 decoders
    // would fit and 4 are kept; when the list alone does not fit, both index fields stay 0.
    if (left > list_bytes) {
        memory.index_decoders = static_cast<int>(
            std::min<std::size_t>(kMaxIndexDecoders, (left - list_bytes) / block_bytes));
        if (memory.index_decoders > 0)
            memory.index_bytes =
                list_bytes + static_cast<std::size_t>(memory.index_decoders) * block_bytes;
    }
    return memory;
}

}  // namespace recording::format
