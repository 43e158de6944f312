// The recorder's frame buffer: records are assembled in place, one open record at a time,
// and the closed ones are handed out as whole-record blocks when the buffer is nearly full
// and at the end of the recording.
//
// Layout: [0, frameStart) closed records; [frameStart, frameStart + 10) the open record's
// header, written when it is closed; [frameStart + 10, writeOffset) its spans.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "recording/format/records.h"

namespace recording::format {

// Room for the largest record the screen can make plus the next record's header, and never
// less than the classic 16,000,000 bytes.
std::size_t frameBufferCapacity(std::int32_t width_px, std::int32_t height_px);

class FrameBuffer {
  public:
    // Receives the closed records, whole, to be compressed and written as one block. The bytes
    // are valid only during the call.
    using FlushSink = std::function<void(ByteView closed_records)>;

    explicit FrameBuffer(std::size_t capacity_bytes);
    // The recorder's buffer for a screen: frameBufferCapacity(W, H) unless a capacity is asked
    // for (tests that want many blocks from a few records); an asked capacity is raised to what
    // the screen's largest record needs, so every record still fits whole.
    static FrameBuffer forScreen(std::int32_t width_px, std::int32_t height_px,
                                 std::optional<std::size_t> capacity_bytes = std::nullopt);

    // True when a span of this length does not fit behind the write offset together with the
    // next record's header: write offset + length + 16 > capacity.
    bool needsFlushFor(std::size_t span_length) const;

    // Appends a span to the open record, flushing the closed records first when it does not
    // fit; the open record then continues at the start of the buffer. Throws
    // std::length_error when even an empty buffer cannot hold the open record (a buffer not
    // sized with frameBufferCapacity for the screen).
    void appendSpan(std::int32_t position, const std::uint8_t* data, std::size_t length,
                    const FlushSink& flush);

    // Writes the open record's header and opens the next record. Spans always leave room for
    // the next header, but a long run of pointer-only records does not: when the next header
    // would not fit, the closed records are flushed first.
    void closeRecord(std::int16_t pointer_x, std::int16_t pointer_y, std::int32_t delay_ms,
                     const FlushSink& flush);

    // Hands the closed records to flush, if there are any, and keeps only the open record.
    void flushClosedRecords(const FlushSink& flush);

    std::size_t capacity() const { return buffer_.size(); }
    std::size_t frameStart() const { return frame_start_; }
    std::size_t writeOffset() const { return write_offset_; }
    int openSpanCount() const { return open_span_count_; }
    std::int32_t frameCount() const { return frame_count_; }
    ByteView closedRecords() const { return ByteView(buffer_.data(), frame_start_); }

  private:
    Bytes buffer_;
    std::size_t frame_start_ = 0;
    std::size_t write_offset_ = kRecordHeaderSize;
    int open_span_count_ = 0;
    std::int32_t frame_count_ = 0;
};

}  // namespace recording::format
