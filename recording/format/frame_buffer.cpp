/*
 * Builds recorder records in one flat buffer. appendSpan writes each span as a 6-byte head (32-bit
 * position, 16-bit length, little-endian) plus its data behind the write offset, and closeRecord
 * fills the 10-byte header reserved at frame_start_ and reserves the next one. When a span or
 * header would not fit, flushClosedRecords hands [0, frame_start_) to the sink and slides the open
 * record down to offset 0, so every block a sink receives holds whole records only.
 */
#include "recording/format/frame_buffer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace recording::format {

std::size_t frameBufferCapacity(std::int32_t width_px, std::int32_t height_px) {
    // Example: a screen whose largest record plus header stays under 16,000,000 bytes gets exactly
    // 16,000,000.
    return std::max(kClassicFrameBufferSize,
                    largestRecordSize(width_px, height_px) + kRecordHeaderSize);
}

FrameBuffer FrameBuffer::forScreen(std::int32_t width_px, std::int32_t height_px,
                                   std::optional<std::size_t> capacity_bytes) {
    if (!capacity_bytes) return FrameBuffer(frameBufferCapacity(width_px, height_px));
    return FrameBuffer(
        std::max(*capacity_bytes, largestRecordSize(width_px, height_px) + kRecordHeaderSize));
}

FrameBuffer::FrameBuffer(std::size_t capacity_bytes) : buffer_(capacity_bytes, 0) {
    // The smallest usable buffer is 26 bytes: one header plus the reserve that needsFlushFor
    // keeps.
    if (capacity_bytes < kRecordHeaderSize + kFlushReserve)
        throw std::length_error("frame buffer too small");
}

bool FrameBuffer::needsFlushFor(std::size_t span_length) const {
    return write_offset_ + span_length + kFlushReserve > buffer_.size();
}

void FrameBuffer::flushClosedRecords(const FlushSink& flush) {
    if (frame_start_ == 0) return;  // nothing closed: no empty block
    flush(closedRecords());
    const std::size_t open_bytes = write_offset_ - frame_start_;
    // The ranges overlap when the open record is longer than the closed part, so memmove rather
    // than memcpy.
    std::memmove(buffer_.data(), buffer_.data() + frame_start_, open_bytes);
    write_offset_ = open_bytes;
    frame_start_ = 0;
}

void FrameBuffer::appendSpan(std::int32_t position, const std::uint8_t* data, std::size_t length,
                             const FlushSink& flush) {
    if (needsFlushFor(length)) flushClosedRecords(flush);
    // After a flush the open record starts at 0, so a second refusal means this record alone
    // exceeds the capacity.
    if (needsFlushFor(length)) throw std::length_error("a record outgrew the frame buffer");
    std::uint8_t* p = buffer_.data() + write_offset_;
    platform::writeLe32(p, static_cast<std::uint32_t>(position));
    platform::writeLe16(p + 4, static_cast<std::uint16_t>(length));
    std::memcpy(p + kSpanHeaderSize, data, length);
    write_offset_ += kSpanHeaderSize + length;
    ++open_span_count_;
}

void FrameBuffer::closeRecord(std::int16_t pointer_x, std::int16_t pointer_y, std::int32_t delay_ms,
                              const FlushSink& flush) {
    std::uint8_t* p = buffer_.data() + frame_start_;
    platform::writeLe16(p, static_cast<std::uint16_t>(pointer_x));
    platform::writeLe16(p + 2, static_cast<std::uint16_t>(pointer_y));
    platform::writeLe32(p + 4, static_cast<std::uint32_t>(delay_ms));
    platform::writeLe16(p + 8, static_cast<std::uint16_t>(open_span_count_));
    frame_start_ = write_offset_;
    open_span_count_ = 0;
    ++frame_count_;
    // Here write_offset_ equals frame_start_, so the flush moves zero open bytes and the new
    // header lands at offset 0.
    if (frame_start_ + kRecordHeaderSize > buffer_.size()) flushClosedRecords(flush);
    write_offset_ = frame_start_ + kRecordHeaderSize;
}

}  // namespace recording::format
