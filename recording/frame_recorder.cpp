#include "recording/frame_recorder.h"

#include <algorithm>
#include <utility>

#include "platform/bmp.h"
#include "platform/screen_source.h"
#include "recording/format/row_differ.h"
#include "recording/recorder_pacing.h"

namespace recording {

namespace {

// The file keeps the low 16 bits of each pointer coordinate.
std::int16_t low16(int value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

}  // namespace

FrameRecorder::FrameRecorder(std::int32_t width_px, std::int32_t height_px,
                             std::size_t buffer_capacity, format::FrameBuffer::FlushSink flush)
    : layout_(format::layoutFor(width_px, height_px)),
      buffer_(std::max(buffer_capacity,
                       format::largestRecordSize(width_px, height_px) + format::kRecordHeaderSize)),
      flush_(std::move(flush)),
      previous_(platform::bmp::blankSnapshot(width_px, height_px)),
      current_(previous_) {}

PassResult FrameRecorder::pass(platform::ScreenSource& screen, RecorderPacing& pacing) {
    const std::int64_t pass_start_ms = pacing.tickMs();
    const QPoint pointer = screen.pointerPosition();
    const std::int16_t pointer_x = low16(pointer.x());
    const std::int16_t pointer_y = low16(pointer.y());

    if (!screen.grabScreenInto(grabbed_)) return PassResult::kGrabFailed;
    if (grabbed_.width() != layout_.width_px || grabbed_.height() != layout_.height_px)
        return PassResult::kScreenSizeChanged;
    if (grabbed_.format() != QImage::Format_RGB32 && grabbed_.format() != QImage::Format_ARGB32)
        grabbed_ = grabbed_.convertToFormat(QImage::Format_RGB32);
    platform::bmp::fillFromBgrx(current_.data(), grabbed_.constBits(), layout_.width_px,
                                layout_.height_px,
                                static_cast<std::size_t>(grabbed_.bytesPerLine()));

    const int span_count =
        format::appendChangedRows(previous_, current_, layout_, buffer_, flush_);
    PassResult result = PassResult::kNothingChanged;
    if (span_count > 0 || pointer_x != previous_pointer_x_ || pointer_y != previous_pointer_y_) {
        const auto delay_ms =
            static_cast<std::int32_t>(pacing.tickMs() - pass_start_ms) + kDelayAddition_ms;
        buffer_.closeRecord(pointer_x, pointer_y, delay_ms, flush_);
        previous_pointer_x_ = pointer_x;
        previous_pointer_y_ = pointer_y;
        result = PassResult::kStored;
    }
    // The next grab overwrites every pixel byte of current_, so swapping stands for a copy.
    std::swap(previous_, current_);
    return result;
}

}  // namespace recording
