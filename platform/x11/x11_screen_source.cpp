/*
 * Grabs the primary screen's pixels from the X root window, through a shared-memory image from
 * SharedImagePool when it can and through GetImage over the socket otherwise. It also answers
 * pointer and window questions through WindowQueries. The primary rectangle is recomputed on the
 * GUI thread whenever Qt reports a primary-screen or screen-geometry change, and it is read under
 * rect_mutex_ by grabs from any thread. grab_mutex_ serializes the grabs and guards the scratch
 * image. Grabs run only when the root pixels are 24-bit BGRX in 32-bit words, so the bytes go
 * straight into Format_RGB32. Once shared memory fails to produce an image, every later grab uses
 * GetImage.
 */
#include "platform/x11/x11_screen_source.h"

#include <QGuiApplication>
#include <QScreen>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_shared_images.h"
#include "platform/x11/x11_shm_segment.h"

namespace platform::x11 {

namespace {

// The layout Format_RGB32 has in memory: depth 24 in 32-bit pixels, least significant byte
// first, red in the high byte. Other layouts are not grabbed.
bool rootPixelsAreBgrx(xcb_connection_t* c) {
    // The setup data is held by libxcb, so these checks make no round trip.
    const xcb_setup_t* setup = xcb_get_setup(c);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
    // Only the first screen's root is checked.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    if (!screen || screen->root_depth != 24) return false;
    bool bpp32 = false;
    // Depth 24 must be stored in 32-bit pixels, not packed into 3 bytes; a later depth-24 entry
    // overrides an earlier one.
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == 24) bpp32 = f.data->bits_per_pixel == 32;
    if (!bpp32) return false;
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d)) {
        if (d.data->depth != 24) continue;
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
            if (v.data->visual_id != screen->root_visual) continue;
            // With these masks and LSB-first order, each pixel's bytes in memory are B, G, R, X.
            return v.data->red_mask == 0xff0000 && v.data->green_mask == 0xff00 &&
                   v.data->blue_mask == 0xff;
        }
    }
    // The root visual was not found at depth 24.
    return false;
}

bool reusable(const QImage& target, const QSize& size) {
    // isDetached means no other QImage shares the buffer, so writing into it in place changes no
    // copy held elsewhere.
    return target.size() == size && target.format() == QImage::Format_RGB32 && target.isDetached();
}

}  // namespace

// The source must hold height rows of source_bytes_per_line bytes, with at least width × 4 bytes
// used per row.
void copyBgrxRows(const std::uint8_t* source, std::size_t source_bytes_per_line, QImage& target) {
    const int width = target.width();
    for (int y = 0; y < target.height(); ++y) {
        const std::uint8_t* row = source + source_bytes_per_line * static_cast<std::size_t>(y);
        auto* out = reinterpret_cast<std::uint32_t*>(target.scanLine(y));
        for (int x = 0; x < width; ++x) {
            std::uint32_t pixel;
            // memcpy reads the pixel in host order without an alignment requirement; on a
            // little-endian host the bytes 10 20 30 00 give 0x00302010, which becomes 0xff302010:
            // red 0x30, green 0x20, blue 0x10.
            std::memcpy(&pixel, row + 4 * static_cast<std::size_t>(x), 4);
            out[x] = pixel | 0xff000000u;
        }
    }
}

X11ScreenSource::X11ScreenSource()
    : connection_(connection()),
      root_(rootWindow()),
      pixels_are_bgrx_(connection_ && rootPixelsAreBgrx(connection_)),
      windows_(connection_, root_),
      pool_(SharedImagePool::create(connection_)) {
    // Sets the value before any signal arrives.
    updatePrimaryRect();
    // Without a GUI application, only the root geometry decides the rectangle.
    if (!qGuiApp) return;
    screen_connections_.push_back(QObject::connect(qGuiApp, &QGuiApplication::primaryScreenChanged,
                                                   [this](QScreen*) { updatePrimaryRect(); }));
    // A change of resolution arrives as a geometry change of a screen.
    auto follow = [this](QScreen* screen) {
        screen_connections_.push_back(QObject::connect(
            screen, &QScreen::geometryChanged, [this](const QRect&) { updatePrimaryRect(); }));
    };
    // Every connection is stored so the destructor can cut them all, since each lambda captures
    // this.
    for (QScreen* screen : QGuiApplication::screens()) follow(screen);
    // Screens plugged in later are followed too.
    screen_connections_.push_back(QObject::connect(qGuiApp, &QGuiApplication::screenAdded, follow));
}

X11ScreenSource::~X11ScreenSource() {
    // Disconnecting keeps the lambdas from running on a destroyed object.
    for (const QMetaObject::Connection& connection : screen_connections_)
        QObject::disconnect(connection);
}

void X11ScreenSource::updatePrimaryRect() {
    QRect rect;
    if (qGuiApp) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            // Qt keeps a screen's native top-left and scales its size.
            const QRect g = screen->geometry();
            const qreal ratio = screen->devicePixelRatio();
            // Example: geometry (0,0) 1280×720 at ratio 1.5 becomes (0,0) 1920×1080.
            rect = QRect(g.topLeft(), QSize(qRound(g.width() * ratio), qRound(g.height() * ratio)));
        }
    }
    if (connection_) {
        Reply<xcb_get_geometry_reply_t> root(
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, root_), nullptr));
        if (root) {
            const QRect root_rect(0, 0, root->width, root->height);
            // Clipping to the root keeps a grab from asking for pixels outside it; with no Qt
            // screen, the whole root is used.
            rect = rect.isEmpty() ? root_rect : rect.intersected(root_rect);
        }
    }
    // The lock is taken only to store the result, so the round trip above does not block readers.
    std::lock_guard lock(rect_mutex_);
    primary_rect_ = rect;
}

QRect X11ScreenSource::primaryRect() const {
    std::lock_guard lock(rect_mutex_);
    return primary_rect_;
}

QSize X11ScreenSource::screenSize() {
    return primaryRect().size();
}

QImage X11ScreenSource::grabScreen() {
    std::lock_guard lock(grab_mutex_);
    // The grab lands in scratch_, which may be backed by shared memory and is reused on the next
    // call.
    if (!grabIntoLocked(scratch_)) return {};
    QImage image(scratch_.size(), QImage::Format_RGB32);
    // The copy gives the caller an image that shares no segment, with its fourth byte set to 0xff.
    copyBgrxRows(scratch_.constBits(), static_cast<std::size_t>(scratch_.bytesPerLine()), image);
    return image;
}

bool X11ScreenSource::grabScreenInto(QImage& target) {
    std::lock_guard lock(grab_mutex_);
    return grabIntoLocked(target);
}

bool X11ScreenSource::usesSharedMemory() {
    std::lock_guard lock(grab_mutex_);
    // It finds the answer with a real grab, then checks whether scratch_ ended up backed by a
    // segment.
    return grabIntoLocked(scratch_) && pool_->segmentOf(scratch_) != nullptr;
}

bool X11ScreenSource::grabIntoLocked(QImage& target) {
    const QRect area = primaryRect();
    // Fails without touching target when there is no connection, the pixel layout is unsupported
    // or the screen rectangle is empty.
    if (!connection_ || !pixels_are_bgrx_ || area.isEmpty()) return false;
    if (!shm_unavailable_) {
        // The target is reused only when it already has the right size and format, is unshared and
        // came from the pool; after a resolution change a new shared image is made.
        ShmSegment* segment = reusable(target, area.size()) ? pool_->segmentOf(target) : nullptr;
        if (!segment) {
            QImage fresh = pool_->createImage(area.size());
            // The flag sticks, so no later grab tries shared memory again.
            shm_unavailable_ = fresh.isNull();
            if (!shm_unavailable_) {
                target = std::move(fresh);
                segment = pool_->segmentOf(target);
            }
        }
        if (segment && segment->getImage(root_, static_cast<std::int16_t>(area.x()),
                                         static_cast<std::int16_t>(area.y()),
                                         static_cast<std::uint16_t>(area.width()),
                                         static_cast<std::uint16_t>(area.height())))
            return true;
    }
    // Reached when shared memory is off or its GetImage failed; a reusable target, shared or not,
    // is kept, and otherwise a heap image is made.
    if (!reusable(target, area.size())) target = QImage(area.size(), QImage::Format_RGB32);
    // A null image means the allocation failed.
    return !target.isNull() && grabWithGetImage(area, target);
}

bool X11ScreenSource::grabWithGetImage(const QRect& area, QImage& target) {
    Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        connection_,
        xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_,
                      static_cast<std::int16_t>(area.x()), static_cast<std::int16_t>(area.y()),
                      static_cast<std::uint16_t>(area.width()),
                      static_cast<std::uint16_t>(area.height()), ~0u),
        nullptr));
    if (!reply) return false;
    // A Z pixmap at 32 bits per pixel has unpadded rows: 1920 pixels give 7680 bytes per line.
    const std::size_t line = static_cast<std::size_t>(area.width()) * 4;
    const auto bytes = static_cast<std::size_t>(xcb_get_image_data_length(reply.get()));
    // A short reply is refused, so the copy never reads past the data.
    if (bytes < line * static_cast<std::size_t>(area.height())) return false;
    copyBgrxRows(xcb_get_image_data(reply.get()), line, target);
    return true;
}

QPoint X11ScreenSource::pointerPosition() {
    if (!connection_) return {};
    Reply<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr));
    if (!reply) return {};
    // Converts root coordinates to primary-screen ones: with the screen at (1920,0), a pointer at
    // (2000,50) gives (80,50).
    return QPoint(reply->root_x, reply->root_y) - primaryRect().topLeft();
}

QRect X11ScreenSource::foregroundWindowRect() {
    if (!connection_) return {};
    const QRect outer = windows_.outerRect(windows_.activeTopLevel());
    const QRect screen = primaryRect();
    // A window wholly off the screen is nobody's foreground window.
    if (outer.isEmpty() || !outer.intersects(screen)) return {};
    // Made relative to the primary screen's top-left; it may reach past the screen's edges.
    return outer.translated(-screen.topLeft());
}

void X11ScreenSource::syncWithDisplay() {
    if (!connection_) return;
    // Any reply comes only after the server has handled every earlier request.
    Reply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

void X11ScreenSource::waitUntilWindowHidden(WindowHandle window, int timeout_ms) {
    if (!connection_) return;
    // Flushing sends pending requests, such as an unmap, before the polling starts.
    xcb_flush(connection_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // The window manager takes the frame off the screen after the window, in its own time.
    while (windows_.isViewable(windows_.topLevelOf(static_cast<xcb_window_t>(window))) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

bool X11ScreenSource::isWindowMinimized(WindowHandle window) {
    return connection_ && windows_.isIconic(static_cast<xcb_window_t>(window));
}

bool X11ScreenSource::isWindowShownNormally(WindowHandle window) {
    const auto client = static_cast<xcb_window_t>(window);
    return connection_ && windows_.isViewable(client) && !windows_.isIconic(client);
}

void X11ScreenSource::showNextInNormalState(WindowHandle window) {
    if (!connection_) return;
    windows_.setInitialStateNormal(static_cast<xcb_window_t>(window));
    // Flushes so the request goes out now, not at Qt's next flush.
    xcb_flush(connection_);
}

}  // namespace platform::x11
