/*
 * Turns one stream buffer's pixel plane into an opaque Format_RGB32 picture, reads the pointer
 * from cursor metadata, and keeps the latest picture in LastFrame. The stream thread publishes
 * pictures, pointers and the end under one mutex, and the condition variable wakes waiters on each
 * new picture and on the end. Readers copy or wait under the same mutex. picture_count_ lets a
 * waiter tell new pictures from ones it has already seen.
 */
#include "platform/wayland/stream_frames.h"

#include <spa/buffer/meta.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace platform::wayland {

namespace {

constexpr std::size_t kBytesPerPixel = 4;

// Copies rows into target; target has the picture's size and Format_RGB32.
void copyRows(const StreamPlane& plane, std::size_t stride, QSize size_px, QImage& target) {
    // Only the visible pixels of a row, e.g. width 1920 gives 7680 bytes; any padding up to stride
    // is skipped.
    const std::size_t row_bytes = static_cast<std::size_t>(size_px.width()) * kBytesPerPixel;
    const std::uint8_t* source = plane.data + plane.chunk_offset;
    for (int y = 0; y < size_px.height(); ++y) {
        std::uint8_t* row = target.scanLine(y);
        std::memcpy(row, source + static_cast<std::size_t>(y) * stride, row_bytes);
        // Format_RGB32 must read 0xff in the fourth byte; BGRx leaves it undefined (mutter
        // sends 0 there), and a BGRA picture of the screen is opaque anyway.
        for (std::size_t alpha = 3; alpha < row_bytes; alpha += kBytesPerPixel) row[alpha] = 0xff;
    }
}

}  // namespace

bool copyStreamPicture(const StreamPlane& plane, QSize size_px, StreamPixelFormat format,
                       QImage& target) {
    // Checked before target is touched, so every rejection below leaves target unchanged.
    if (!plane.data || size_px.width() <= 0 || size_px.height() <= 0) return false;
    const std::size_t width = static_cast<std::size_t>(size_px.width());
    const std::size_t height = static_cast<std::size_t>(size_px.height());
    const std::size_t row_bytes = width * kBytesPerPixel;
    if (plane.stride_bytes < 0) return false;  // bottom-up layouts are not offered
    const std::size_t stride =
        plane.stride_bytes == 0 ? row_bytes : static_cast<std::size_t>(plane.stride_bytes);
    if (stride < row_bytes) return false;
    // The last row needs only its pixels, not the whole stride.
    const std::size_t needed = stride * (height - 1) + row_bytes;
    if (plane.chunk_bytes < needed) return false;
    // Subtracting after the order check means offset + needed is never computed, so it cannot
    // overflow.
    if (plane.chunk_offset > plane.mapped_bytes || plane.mapped_bytes - plane.chunk_offset < needed)
        return false;
    // A target that shares its data with another QImage is replaced, so the copy never writes into
    // another image's pixels.
    if (target.size() != size_px || target.format() != QImage::Format_RGB32 || !target.isDetached())
        target = QImage(size_px, QImage::Format_RGB32);
    if (target.isNull()) return false;  // out of memory
    // Both layouts are the bytes of Format_RGB32 but for the fourth.
    (void)format;
    copyRows(plane, stride, size_px, target);
    return true;
}

std::size_t cursorMetaBytes(int width_px, int height_px) {
    return sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap) +
           static_cast<std::size_t>(width_px) * static_cast<std::size_t>(height_px) *
               kBytesPerPixel;
}

std::optional<QPoint> pointerFromCursorMeta(const void* meta, std::size_t meta_bytes) {
    if (!meta || meta_bytes < sizeof(spa_meta_cursor)) return std::nullopt;
    spa_meta_cursor cursor;
    std::memcpy(&cursor, meta, sizeof cursor);  // the block need not be aligned for us
    // Both ids mean this buffer carries no pointer position.
    if (cursor.id == SPA_ID_INVALID || cursor.id == 0) return std::nullopt;
    return QPoint(cursor.position.x, cursor.position.y);
}

bool LastFrame::publishPicture(const StreamPlane& plane, QSize size_px, StreamPixelFormat format) {
    std::lock_guard lock(mutex_);
    // The copy happens under the lock, so a reader never sees half a picture; on failure the count
    // and flag stay as they were.
    if (!copyStreamPicture(plane, size_px, format, picture_)) return false;
    has_picture_ = true;
    ++picture_count_;
    // Wakes waitForFirstPicture and waitUntilSettled alike.
    new_picture_.notify_all();
    return true;
}

void LastFrame::publishPointer(QPoint pointer) {
    std::lock_guard lock(mutex_);
    pointer_ = pointer;
}

void LastFrame::publishEnd() {
    std::lock_guard lock(mutex_);
    ended_ = true;
    new_picture_.notify_all();
}

bool LastFrame::waitForFirstPicture(int timeout_ms) {
    std::unique_lock lock(mutex_);
    new_picture_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                          [this] { return has_picture_ || ended_; });
    // An end before any picture wakes the wait but still yields false.
    return has_picture_;
}

std::uint64_t LastFrame::pictureCount() const {
    std::lock_guard lock(mutex_);
    return picture_count_;
}

bool LastFrame::waitUntilSettled(std::uint64_t after_count, int quiet_ms, int timeout_ms) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    std::unique_lock lock(mutex_);
    // The first phase gives false on timeout, or when the stream ended with no new picture.
    if (!new_picture_.wait_until(lock, deadline,
                                 [&] { return picture_count_ > after_count || ended_; }) ||
        picture_count_ <= after_count)
        return false;
    // Then until a quiet spell, or the deadline.
    for (;;) {
        const std::uint64_t seen = picture_count_;
        // Each new picture restarts the quiet spell, capped at the deadline; with quiet_ms 150 and
        // pictures at 0, 100 and 200 ms, this returns at about 350 ms.
        const auto quiet_until =
            std::min(deadline, Clock::now() + std::chrono::milliseconds(quiet_ms));
        new_picture_.wait_until(lock, quiet_until,
                                [&] { return picture_count_ != seen || ended_; });
        // True even at the deadline or the end, because at least one new picture did come.
        if (picture_count_ == seen || ended_ || Clock::now() >= deadline) return true;
    }
}

bool LastFrame::copyPictureInto(QImage& target) const {
    std::lock_guard lock(mutex_);
    if (!has_picture_) return false;
    if (target.size() != picture_.size() || target.format() != picture_.format() ||
        !target.isDetached())
        target = QImage(picture_.size(), picture_.format());
    if (target.isNull()) return false;
    // Row by row: the two images may be laid out with different line lengths.
    const std::size_t row_bytes = static_cast<std::size_t>(picture_.width()) * kBytesPerPixel;
    for (int y = 0; y < picture_.height(); ++y)
        std::memcpy(target.scanLine(y), picture_.constScanLine(y), row_bytes);
    return true;
}

QSize LastFrame::pictureSize() const {
    std::lock_guard lock(mutex_);
    return has_picture_ ? picture_.size() : QSize();
}

QPoint LastFrame::pointer() const {
    std::lock_guard lock(mutex_);
    return pointer_;
}

bool LastFrame::ended() const {
    std::lock_guard lock(mutex_);
    return ended_;
}

// Does not notify; it is meant for use between streams, when nothing waits.
void LastFrame::reset() {
    std::lock_guard lock(mutex_);
    picture_ = QImage();
    pointer_ = QPoint();
    has_picture_ = false;
    picture_count_ = 0;
    ended_ = false;
}

}  // namespace platform::wayland
