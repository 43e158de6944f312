// The passes of one recording: grab the screen, compare it row by row with the previous pass's
// snapshot and store the changed stretch of every changed row, and the pointer, as a record in
// the frame buffer. Nothing is allocated per pass.
//
// The grabs alternate between two reused images, and a row whose grabbed pixels equal the
// previous grab's is known unchanged without laying it out as snapshot bytes: only changed
// rows are converted. The snapshot of the last pass is kept up to date from them.
#pragma once

#include <QImage>
#include <cstdint>
#include <optional>

#include "recording/format/frame_buffer.h"
#include "recording/format/records.h"

namespace platform {
class ScreenSource;
}

namespace recording {

class RecorderPacing;

// Every record stores the pass's work in milliseconds plus this.
inline constexpr int kDelayAddition_ms = 100;

enum class PassResult {
    kStored,             // a record was closed: rows changed or the pointer moved
    kNothingChanged,     // no record
    kGrabFailed,         // no picture this time; the previous snapshot stays
    kScreenSizeChanged,  // the screen no longer has the recording's size; nothing stored
};

class FrameRecorder {
  public:
    // Snapshots of this screen; the first pass compares with an all-zero one. The buffer is
    // FrameBuffer::forScreen's: frameBufferCapacity(W, H) unless buffer_capacity asks for
    // another size, and never too small for the screen's largest record.
    FrameRecorder(std::int32_t width_px, std::int32_t height_px,
                  std::optional<std::size_t> buffer_capacity, format::FrameBuffer::FlushSink flush);

    PassResult pass(platform::ScreenSource& screen, RecorderPacing& pacing);
    // Hands the closed records to the flush sink (the last block of the recording).
    void flushClosedRecords() { buffer_.flushClosedRecords(flush_); }

    std::int32_t frameCount() const { return buffer_.frameCount(); }
    const format::ScreenLayout& layout() const { return layout_; }
    // The snapshot of the last pass (before any pass: all zero), header included.
    platform::ByteView lastSnapshot() const { return snapshot_; }
    const format::FrameBuffer& buffer() const { return buffer_; }

  private:
    format::ScreenLayout layout_;
    format::FrameBuffer buffer_;
    format::FrameBuffer::FlushSink flush_;
    int storeChangedRows(const QImage& grabbed, const QImage* previous_grab);

    QImage grabs_[2];
    int latest_grab_ = -1;      // index into grabs_ of the last pass's grab; -1 before any
    platform::Bytes snapshot_;  // the last pass's snapshot
    platform::Bytes row_;       // one grabbed row laid out as a snapshot of height 1
    std::int16_t previous_pointer_x_ = 0;
    std::int16_t previous_pointer_y_ = 0;
};

}  // namespace recording
