// Recordings made for tests the way the recorder makes them: snapshots compared row by row
// into a frame buffer, blocks compressed as the buffer fills, the file assembled around them.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "platform/bmp.h"
#include "recording/format/block_codec.h"
#include "recording/format/frame_buffer.h"
#include "recording/format/recording_writer.h"
#include "recording/format/row_differ.h"

namespace testing_support {

namespace fmt = recording::format;

// A snapshot of a width x height screen; paint(x, y) gives the pixel as 0xRRGGBB, with y = 0
// the top row.
inline platform::Bytes paintedSnapshot(int width_px, int height_px,
                                       const std::function<std::uint32_t(int, int)>& paint) {
    platform::Bytes snapshot = platform::bmp::blankSnapshot(width_px, height_px);
    const std::size_t stride = platform::bmp::rowStride(width_px);
    for (int y = 0; y < height_px; ++y) {
        std::uint8_t* row =
            snapshot.data() + 54 + stride * static_cast<std::size_t>(height_px - 1 - y);
        for (int x = 0; x < width_px; ++x) {
            const std::uint32_t rgb = paint(x, y);
            row[x * 3 + 0] = static_cast<std::uint8_t>(rgb);
            row[x * 3 + 1] = static_cast<std::uint8_t>(rgb >> 8);
            row[x * 3 + 2] = static_cast<std::uint8_t>(rgb >> 16);
        }
    }
    return snapshot;
}

struct Frame {
    platform::Bytes snapshot;
    std::int16_t pointer_x = 0;
    std::int16_t pointer_y = 0;
    std::int32_t delay_ms = 100;
};

struct MadeRecording {
    std::vector<platform::Bytes> blocks;      // escaped, compressed
    std::vector<platform::Bytes> raw_blocks;  // the records each block holds
    fmt::RecordingTrailer trailer;
    std::int32_t frame_count = 0;
};

// Records the frames as the recorder does: a frame that changes no pixel and keeps the pointer
// stores nothing. The buffer is the recorder's for the screen unless buffer_bytes asks for
// another size.
inline MadeRecording recordFrames(int width_px, int height_px, const std::vector<Frame>& frames,
                                  std::optional<std::size_t> buffer_bytes = std::nullopt) {
    MadeRecording made;
    const fmt::ScreenLayout screen = fmt::layoutFor(width_px, height_px);
    fmt::FrameBuffer buffer = fmt::FrameBuffer::forScreen(width_px, height_px, buffer_bytes);
    const fmt::FrameBuffer::FlushSink flush = [&](platform::ByteView records) {
        made.raw_blocks.emplace_back(records.begin(), records.end());
        made.blocks.push_back(fmt::compressBlock(records, screen));
    };
    platform::Bytes previous(screen.canvas_bytes, 0);
    std::int16_t last_x = 0, last_y = 0;
    for (const Frame& frame : frames) {
        const int spans = fmt::appendChangedRows(previous, frame.snapshot, screen, buffer, flush);
        if (spans > 0 || frame.pointer_x != last_x || frame.pointer_y != last_y) {
            buffer.closeRecord(frame.pointer_x, frame.pointer_y, frame.delay_ms, flush);
            last_x = frame.pointer_x;
            last_y = frame.pointer_y;
        }
        previous = frame.snapshot;
    }
    buffer.flushClosedRecords(flush);
    made.frame_count = buffer.frameCount();
    made.trailer.frame_count = made.frame_count;
    made.trailer.finishing_time = 46000.5;  // 2025-12-09 12:00
    platform::bmp::writeHeader(made.trailer.screen_header.data(), width_px, height_px);
    return made;
}

inline platform::Bytes assemble(const MadeRecording& made, platform::ByteView player) {
    return fmt::assembleRecording(player, made.blocks, made.trailer);
}

// Stand-in player bytes for format tests: anything holding the separator exactly once.
inline platform::Bytes fakePlayer() {
    const std::string text =
        "\x7f"
        "ELF fake player ... @#$@#$ ... end of player";
    return platform::Bytes(text.begin(), text.end());
}

// Frames of moving shapes: a gradient background, a square that walks, a changing pointer.
inline std::vector<Frame> movingSquareFrames(int width_px, int height_px, int count) {
    std::vector<Frame> frames;
    for (int i = 0; i < count; ++i) {
        const int left = (i * 7) % std::max(1, width_px - 8);
        frames.push_back({paintedSnapshot(width_px, height_px,
                                          [&](int x, int y) -> std::uint32_t {
                                              if (x >= left && x < left + 8 && y >= i % height_px &&
                                                  y < i % height_px + 8)
                                                  return 0xFF0000u + static_cast<std::uint32_t>(i);
                                              return static_cast<std::uint32_t>((x * 3) << 8 | y);
                                          }),
                          static_cast<std::int16_t>(i * 3), static_cast<std::int16_t>(i * 2),
                          100 + i});
    }
    return frames;
}

}  // namespace testing_support
