// A block of memory shared with the X server (MIT-SHM 1.2, passed as a file descriptor), into
// which the server copies a rectangle of a drawable without sending the pixels over the socket.
#pragma once

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform::x11 {

class ShmSegment {
  public:
    // A segment of at least size_bytes attached to the server; null when the server has no
    // MIT-SHM 1.2 or the memory cannot be had.
    static std::unique_ptr<ShmSegment> create(xcb_connection_t* connection, std::size_t size_bytes);
    ~ShmSegment();
    ShmSegment(const ShmSegment&) = delete;
    ShmSegment& operator=(const ShmSegment&) = delete;

    // Has the server copy the rectangle of the drawable (Z pixmap, all planes) into the
    // segment, rows packed without padding; true once the copy is complete.
    bool getImage(xcb_drawable_t drawable, std::int16_t x, std::int16_t y, std::uint16_t width_px,
                  std::uint16_t height_px);

    std::uint8_t* data() { return static_cast<std::uint8_t*>(memory_); }
    const std::uint8_t* data() const { return static_cast<const std::uint8_t*>(memory_); }
    std::size_t size() const { return size_bytes_; }

  private:
    ShmSegment(xcb_connection_t* connection, xcb_shm_seg_t id, void* memory, std::size_t size_bytes)
        : connection_(connection), id_(id), memory_(memory), size_bytes_(size_bytes) {}

    xcb_connection_t* connection_;
    xcb_shm_seg_t id_;
    void* memory_;
    std::size_t size_bytes_;
};

}  // namespace platform::x11
