/*
 * Runs FrameRecorder's passes. Each pass reads the pointer, grabs the screen into the image that
 * does not hold the last grab, stores changed rows in the buffer's open record, and closes that
 * record when rows changed or the pointer moved. storeChangedRows first skips rows whose raw
 * grabbed pixels equal the previous grab's. It then lays out each remaining row in row_ and diffs
 * it against the same row of snapshot_, which it updates to match what was stored. latest_grab_
 * moves to the new image only after a grab succeeds at the recording's size.
 */
#include "recording/frame_recorder.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/bmp.h"
#include "platform/screen_source.h"
#include "recording/format/row_differ.h"
#include "recording/recorder_pacing.h"

namespace recording {

namespace {

// The file keeps the low 16 bits of each pointer coordinate.
std::int16_t low16(int value) {
    // Keeps the low 16 bits as a signed value: 70000 becomes 4464, and 65535 becomes -1.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

}  // namespace

FrameRecorder::FrameRecorder(std::int32_t width_px, std::int32_t height_px,
                             std::optional<std::size_t> buffer_capacity,
                             format::FrameBuffer::FlushSink flush)
    : layout_(format::layoutFor(width_px, height_px)),
      buffer_(format::FrameBuffer::forScreen(width_px, height_px, buffer_capacity)),
      flush_(std::move(flush)),
      snapshot_(platform::bmp::blankSnapshot(width_px, height_px)),
      row_(platform::bmp::fileSize(width_px, 1)) {}

PassResult FrameRecorder::pass(platform::ScreenSource& screen, RecorderPacing& pacing) {
    const std::int64_t pass_start_ms = pacing.tickMs();
    const QPoint pointer = screen.pointerPosition();
    const std::int16_t pointer_x = low16(pointer.x());
    const std::int16_t pointer_y = low16(pointer.y());

    // Before any grab, latest_grab_ is -1, so the first grab goes into image 0; after that the two
    // images alternate.
    const int target = latest_grab_ == 0 ? 1 : 0;
    QImage& grabbed = grabs_[target];
    // Returns before latest_grab_ changes, so the last good grab and snapshot_ still serve the
    // next pass.
    if (!screen.grabScreenInto(grabbed)) return PassResult::kGrabFailed;
    if (grabbed.width() != layout_.width_px || grabbed.height() != layout_.height_px)
        return PassResult::kScreenSizeChanged;
    // storeChangedRows reads four bytes per pixel, so any other format is first converted to
    // RGB32.
    if (grabbed.format() != QImage::Format_RGB32 && grabbed.format() != QImage::Format_ARGB32)
        grabbed = grabbed.convertToFormat(QImage::Format_RGB32);
    // A null previous grab makes every row go through the snapshot diff.
    const int span_count =
        storeChangedRows(grabbed, latest_grab_ >= 0 ? &grabs_[latest_grab_] : nullptr);
    latest_grab_ = target;

    PassResult result = PassResult::kNothingChanged;
    if (span_count > 0 || pointer_x != previous_pointer_x_ || pointer_y != previous_pointer_y_) {
        // The delay is the time spent in this pass plus kDelayAddition_ms; a 15 ms pass gives 115.
        const auto delay_ms =
            static_cast<std::int32_t>(pacing.tickMs() - pass_start_ms) + kDelayAddition_ms;
        buffer_.closeRecord(pointer_x, pointer_y, delay_ms, flush_);
        previous_pointer_x_ = pointer_x;
        previous_pointer_y_ = pointer_y;
        result = PassResult::kStored;
    }
    return result;
}

// Bottom row first, as the snapshot stores them. Before the first grab every row counts as
// changed and is compared with the all-zero starting snapshot.
int FrameRecorder::storeChangedRows(const QImage& grabbed, const QImage* previous_grab) {
    const auto width = static_cast<std::size_t>(layout_.width_px);
    const std::size_t pixel_bytes = width * 3;
    std::uint8_t* const row_pixels = row_.data() + format::kScreenHeaderSize;
    int span_count = 0;
    for (std::int32_t stored = 0; stored < layout_.height_px; ++stored) {
        // Stored row 0 is the bottom image line, y = H - 1, following the snapshot's bottom-up
        // order.
        const int y = layout_.height_px - 1 - stored;
        const std::uint8_t* line = grabbed.constScanLine(y);
        // Compares whole 32-bit pixels, fourth byte included, so a row whose only change is in
        // that byte still reaches the diff.
        if (previous_grab && std::memcmp(line, previous_grab->constScanLine(y), width * 4) == 0)
            continue;
        platform::bmp::fillFromBgrx(row_.data(), line, layout_.width_px, 1, width * 4);
        const std::size_t start =
            format::kScreenHeaderSize + static_cast<std::size_t>(stored) * layout_.row_bytes;
        const auto stretch =
            format::findChangedStretch(snapshot_.data() + start, row_pixels, pixel_bytes);
        if (!stretch) continue;  // only the unused fourth bytes differed
        const std::size_t length = stretch->last - stretch->first + 1;
        const std::uint8_t* changed = row_pixels + stretch->first;
        // The position is 1-based and counts from the start of the snapshot, header included.
        buffer_.appendSpan(static_cast<std::int32_t>(start + stretch->first + 1), changed, length,
                           flush_);
        // Only the stored stretch is copied into snapshot_; the rest of the row already matched.
        std::memcpy(snapshot_.data() + start + stretch->first, changed, length);
        ++span_count;
    }
    return span_count;
}

}  // namespace recording
