// Images whose pixels live in memory shared with the X server, so that a grab lands in the
// image itself without a copy. An image keeps its segment until the last copy of it is gone,
// on whatever thread that happens.
#pragma once

#include <xcb/xcb.h>

#include <QImage>
#include <map>
#include <memory>
#include <mutex>

namespace platform::x11 {

class ShmSegment;

class SharedImagePool : public std::enable_shared_from_this<SharedImagePool> {
  public:
    static std::shared_ptr<SharedImagePool> create(xcb_connection_t* connection);

    // A new Format_RGB32 image backed by a segment attached to the server; a null image when
    // the server offers no shared memory.
    QImage createImage(const QSize& size);
    // The segment under an image made here that nothing else shares, else null.
    ShmSegment* segmentOf(const QImage& image);

  private:
    explicit SharedImagePool(xcb_connection_t* connection) : connection_(connection) {}
    static void release(void* info);

    xcb_connection_t* connection_;
    std::mutex mutex_;
    std::map<const uchar*, ShmSegment*> segments_;
};

}  // namespace platform::x11
