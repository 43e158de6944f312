/*
 * Hands out Format_RGB32 images whose pixels are a ShmSegment's memory, and maps each pixel
 * address to its segment so a later grab can find it. Each image carries a heap Backing that owns
 * the segment and holds the pool. When Qt frees the image's last copy, release drops the map entry
 * and destroys the segment. mutex_ guards the map across threads.
 */
#include "platform/x11/x11_shared_images.h"

#include "platform/x11/x11_shm_segment.h"

namespace platform::x11 {

namespace {

struct Backing {
    std::shared_ptr<SharedImagePool> pool;
    std::unique_ptr<ShmSegment> segment;
};

}  // namespace

std::shared_ptr<SharedImagePool> SharedImagePool::create(xcb_connection_t* connection) {
    return std::shared_ptr<SharedImagePool>(new SharedImagePool(connection));
}

QImage SharedImagePool::createImage(const QSize& size) {
    if (size.isEmpty()) return {};
    // Four bytes per pixel without padding: 1920 wide gives 7680 bytes per line.
    const auto bytes_per_line = static_cast<qsizetype>(size.width()) * 4;
    auto segment =
        ShmSegment::create(connection_, static_cast<std::size_t>(bytes_per_line) * size.height());
    if (!segment) return {};
    uchar* pixels = segment->data();
    ShmSegment* raw = segment.get();
    // shared_from_this needs the pool to be owned by a shared_ptr, which create guarantees.
    auto* backing = new Backing{shared_from_this(), std::move(segment)};
    QImage image(pixels, size.width(), size.height(), bytes_per_line, QImage::Format_RGB32,
                 &SharedImagePool::release, backing);
    std::lock_guard lock(mutex_);
    segments_[pixels] = raw;
    return image;
}

ShmSegment* SharedImagePool::segmentOf(const QImage& image) {
    // Shared images are refused, so a grab never alters another copy.
    if (image.isNull() || !image.isDetached()) return nullptr;
    std::lock_guard lock(mutex_);
    const auto it = segments_.find(image.constBits());
    return it == segments_.end() ? nullptr : it->second;
}

void SharedImagePool::release(void* info) {
    // The segment is destroyed when backing leaves scope, after the lock is released.
    std::unique_ptr<Backing> backing(static_cast<Backing*>(info));
    {
        std::lock_guard lock(backing->pool->mutex_);
        backing->pool->segments_.erase(backing->segment->data());
    }
}

}  // namespace platform::x11
