// Rebuilding the screen of one frame for a seek by walking the records backwards from it: each
// byte of a row comes from the newest record at or before the frame that holds it, so the walk
// stops as soon as every row is filled, or at the nearest checkpoint, which gives what is still
// missing. When a record changes the whole screen that is the frame's own record. The result is
// what applying every record from the first to the frame gives, for every pixel byte.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "player/block_index.h"
#include "player/checkpoint_store.h"
#include "recording/format/checked_records.h"

namespace player {

struct RebuiltFrame {
    platform::Bytes canvas;                  // the screen as of the frame, header included
    recording::format::RecordPosition next;  // where the record after the frame starts
    std::int16_t pointer_x = 0;              // of the frame's own record
    std::int16_t pointer_y = 0;
    std::int32_t delay_ms = 0;
};

// nullopt when the index cannot place the frame (damage before it, or it gave up), when a
// block does not decompress as the index found it, or when `stop` asks to end; the caller then
// replays the ordinary way. `release` lets the stored bytes of a read block go.
std::optional<RebuiltFrame> rebuildBackwards(const recording::format::Recording& recording,
                                             const BlockIndex& index,
                                             const CheckpointStore& checkpoints,
                                             std::int32_t frame,
                                             const std::function<bool()>& stop,
                                             const std::function<void(platform::ByteView)>& release);

}  // namespace player
