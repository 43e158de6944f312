// The comparison that turns two screen snapshots into the spans of one record: for every
// pixel row, the stretch from its first to its last changed pixel byte. Each row is scanned
// forward from its first byte and backward from its last, each scan stopping at the first
// difference, so an unchanged row costs one forward scan. The zero fill at the end of a row
// is never compared nor stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "recording/format/frame_buffer.h"

namespace recording::format {

struct ChangedStretch {
    std::size_t first = 0;  // offsets of the first and last differing bytes, inclusive
    std::size_t last = 0;
    bool operator==(const ChangedStretch&) const = default;
};

// The stretch of [0, length) in which previous and current differ; nullopt when they agree.
std::optional<ChangedStretch> findChangedStretch(const std::uint8_t* previous,
                                                 const std::uint8_t* current, std::size_t length);

// Appends to the buffer's open record one span per changed row of current against previous,
// bottom row first, and returns the number of spans appended. Both snapshots must be at least
// screen.canvas_bytes long (std::invalid_argument otherwise); the first record of a recording
// compares with an all-zero snapshot.
int appendChangedRows(ByteView previous, ByteView current, const ScreenLayout& screen,
                      FrameBuffer& buffer, const FrameBuffer::FlushSink& flush);

}  // namespace recording::format
