// The pure parts of a screencast stream: turning one shared-memory buffer into the recorder's
// picture, reading the pointer out of a buffer's cursor metadata, and keeping the last frame.
// Nothing here talks to PipeWire; the stream (pipewire_stream.h) hands these plain bytes.
#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>

namespace platform::wayland {

// The pixel layouts a stream may deliver in shared memory: four bytes a pixel, blue first.
// (GNOME sends BGRx, KDE BGRA; both are the bytes of QImage::Format_RGB32 on this platform,
// except that the fourth byte of BGRx is undefined and must read as opaque.)
enum class StreamPixelFormat { kBGRx, kBGRA };

// One buffer's pixel plane as the stream describes it.
struct StreamPlane {
    const std::uint8_t* data = nullptr;  // the mapped memory
    std::size_t mapped_bytes = 0;        // how much of it may be read
    std::uint32_t chunk_offset = 0;      // where the picture starts in it
    std::uint32_t chunk_bytes = 0;       // how many bytes the producer filled
    std::int32_t stride_bytes = 0;       // distance between row starts (0: width * 4)
};

// Copies a width x height picture out of plane into target (QImage::Format_RGB32, opaque),
// reusing target's memory when it already has that size and format. False, leaving target
// as it was, when the plane does not hold a whole picture of that size (a producer that
// filled nothing, a short chunk, a stride smaller than a row, a chunk past the mapping).
bool copyStreamPicture(const StreamPlane& plane, QSize size_px, StreamPixelFormat format,
                       QImage& target);

// The bytes of cursor metadata able to carry a bitmap of width x height pixels at four bytes
// a pixel: the cursor record, the bitmap record, the pixels.
std::size_t cursorMetaBytes(int width_px, int height_px);
// What the stream asks for: mutter offers a fixed block for a 384x384 bitmap (589,872 bytes),
// and a consumer whose upper bound is below the producer's size gets no metadata at all.
inline constexpr int kLargestCursorBitmap_px = 1024;

// The pointer position in a buffer's cursor metadata (meta_bytes of it at meta), in stream
// pixels: the hot spot's place, where the pointer points. None when the block is too small,
// or its cursor id is 0 (the producer's "nothing about the cursor in this buffer").
std::optional<QPoint> pointerFromCursorMeta(const void* meta, std::size_t meta_bytes);

// The last picture and pointer a stream delivered, shared between the stream's thread (which
// publishes) and the recorder's worker (which copies). Frames come only when the screen
// changes, so a reader always gets the latest one, however old.
class LastFrame {
  public:
    // Stream thread: the new picture, copied from plane under the lock. False when the plane
    // did not hold a whole picture (the previous one stays).
    bool publishPicture(const StreamPlane& plane, QSize size_px, StreamPixelFormat format);
    // Stream thread: a new pointer position (cursor metadata may come without a picture).
    void publishPointer(QPoint pointer);
    // Stream thread: the stream has ended for good; waiters return.
    void publishEnd();

    // Waits at most timeout_ms for the first picture; false when none came or the stream ended
    // before it.
    bool waitForFirstPicture(int timeout_ms);
    // How many pictures have come so far.
    std::uint64_t pictureCount() const;
    // Waits, at most timeout_ms, until a picture after the first after_count has come and then
    // none for quiet_ms: the screen has settled after a change (a window minimised, with its
    // animation). False when no new picture came at all.
    bool waitUntilSettled(std::uint64_t after_count, int quiet_ms, int timeout_ms);
    // Copies the latest picture into target, reusing its memory; false before the first one.
    bool copyPictureInto(QImage& target) const;
    QSize pictureSize() const;
    QPoint pointer() const;
    bool ended() const;
    // Forgets everything, for a new stream.
    void reset();

  private:
    mutable std::mutex mutex_;
    std::condition_variable new_picture_;
    std::uint64_t picture_count_ = 0;
    QImage picture_;
    QPoint pointer_;
    bool has_picture_ = false;
    bool ended_ = false;
};

}  // namespace platform::wayland
