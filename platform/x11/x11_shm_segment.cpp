/*
 * Makes memory shared with the X server by creating an anonymous memfd, sizing and mapping it,
 * then passing the descriptor with MIT-SHM AttachFd. getImage has the server copy a drawable
 * rectangle into that memory. The destructor detaches the segment while Qt's connection is still
 * the current one, and always unmaps.
 */
#include "platform/x11/x11_shm_segment.h"

#include <sys/mman.h>
#include <unistd.h>
#include <xcb/shm.h>

#include "platform/x11/x11_connection.h"

namespace platform::x11 {

namespace {

bool serverHasFdPassingShm(xcb_connection_t* c) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_shm_id);
    if (!extension || !extension->present) return false;
    Reply<xcb_shm_query_version_reply_t> version(
        xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr));
    // Descriptor passing needs MIT-SHM 1.2 or later.
    return version && (version->major_version > 1 ||
                       (version->major_version == 1 && version->minor_version >= 2));
}

}  // namespace

std::unique_ptr<ShmSegment> ShmSegment::create(xcb_connection_t* c, std::size_t size_bytes) {
    if (!c || size_bytes == 0 || !serverHasFdPassingShm(c)) return nullptr;
    // MFD_CLOEXEC keeps the descriptor out of child processes.
    const int fd = memfd_create("qinghe-screen", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    if (ftruncate(fd, static_cast<off_t>(size_bytes)) != 0) {
        close(fd);
        return nullptr;
    }
    void* memory = mmap(nullptr, size_bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    // xcb sends the descriptor to the server and closes our copy; the mapping stays.
    const xcb_shm_seg_t id = xcb_generate_id(c);
    // A checked request reports a failed attach now; on error the mapping is released and null is
    // returned.
    Reply<xcb_generic_error_t> error(xcb_request_check(c, xcb_shm_attach_fd_checked(c, id, fd, 0)));
    if (error) {
        munmap(memory, size_bytes);
        return nullptr;
    }
    return std::unique_ptr<ShmSegment>(new ShmSegment(c, id, memory, size_bytes));
}

ShmSegment::~ShmSegment() {
    // After Qt has closed its connection (at program exit) the server has let go already.
    if (connection() == connection_) {
        xcb_shm_detach(connection_, id_);
        xcb_flush(connection_);
    }
    munmap(memory_, size_bytes_);
}

bool ShmSegment::getImage(xcb_drawable_t drawable, std::int16_t x, std::int16_t y,
                          std::uint16_t width_px, std::uint16_t height_px) {
    // Refuses a rectangle that does not fit: 1920×1080 needs 8294400 bytes.
    if (static_cast<std::size_t>(width_px) * height_px * 4 > size_bytes_) return false;
    Reply<xcb_shm_get_image_reply_t> reply(
        xcb_shm_get_image_reply(connection_,
                                xcb_shm_get_image(connection_, drawable, x, y, width_px, height_px,
                                                  ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, id_, 0),
                                nullptr));
    // The reply comes only after the server has finished the copy, so the memory then holds the
    // whole rectangle.
    return reply != nullptr;
}

}  // namespace platform::x11
