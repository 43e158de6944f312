// The records of a recording: FrameRecord (a 10-byte header and its RowSpans) and the
// 66-byte RecordingTrailer, with their encodings, and the screen layout a trailer describes.
// All integers are little-endian; span positions are 1-based byte positions in the screen's
// BMP snapshot, as the file stores them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/bytes.h"
#include "recording/format/constants.h"

namespace recording::format {

using platform::Bytes;
using platform::ByteView;

struct RowSpan {
    std::int32_t position = 0;  // 1-based byte position in the snapshot, at least 55
    Bytes data;                 // 1 to 32,767 bytes
    bool operator==(const RowSpan&) const = default;
};

struct FrameRecord {
    std::int16_t pointer_x = 0;
    std::int16_t pointer_y = 0;
    std::int32_t delay_ms = 0;
    std::vector<RowSpan> spans;  // bottom row first, at most one per row
    bool operator==(const FrameRecord&) const = default;
};

// Appends the record's bytes to out.
void appendRecord(const FrameRecord& record, Bytes& out);
Bytes encodeRecord(const FrameRecord& record);
std::size_t encodedSize(const FrameRecord& record);

struct RecordingTrailer {
    std::int32_t frame_count = 0;
    double finishing_time = 0;  // OLE Automation date (days since 1899-12-30)
    std::array<std::uint8_t, kScreenHeaderSize> screen_header{};
    bool operator==(const RecordingTrailer&) const = default;
};

std::array<std::uint8_t, kTrailerSize> encodeTrailer(const RecordingTrailer& trailer);
// nullopt unless bytes is exactly 66 bytes long.
std::optional<RecordingTrailer> decodeTrailer(ByteView bytes);

// The snapshot layout of a recorded screen: W x H pixels, rows of R bytes (W * 3 rounded up
// to a multiple of 4), 54 + H * R bytes in all.
struct ScreenLayout {
    std::int32_t width_px = 0;
    std::int32_t height_px = 0;
    std::size_t row_bytes = 0;
    std::size_t canvas_bytes = 0;
    bool operator==(const ScreenLayout&) const = default;
};

ScreenLayout layoutFor(std::int32_t width_px, std::int32_t height_px);

// The layout of a trailer's screen header: nullopt unless it describes a 24-bit bottom-up
// snapshot of at least 1 x 1 pixel within kMaxCanvasBytes.
std::optional<ScreenLayout> screenLayoutOf(const RecordingTrailer& trailer);

// Whether the recorder can store this screen: every field of its records fits, and the
// player will play it within its memory limit (playback_memory.h).
bool isRecordableScreen(std::int32_t width_px, std::int32_t height_px);

// The largest record a W x H screen can make: every row changed from its first to its last
// pixel byte.
std::size_t largestRecordSize(std::int32_t width_px, std::int32_t height_px);

}  // namespace recording::format
