#include "platform/x11/x11_screen_source.h"

#include <cstring>

#include "platform/x11/x11_connection.h"

namespace platform::x11 {

QSize X11ScreenSource::screenSize() {
    xcb_connection_t* c = connection();
    if (!c) return {};
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, rootWindow()), nullptr));
    if (!geometry) return {};
    return {geometry->width, geometry->height};
}

QImage X11ScreenSource::grabScreen() {
    QImage image;
    grabScreenInto(image);
    return image;
}

bool X11ScreenSource::grabScreenInto(QImage& target) {
    xcb_connection_t* c = connection();
    const QSize size = screenSize();
    if (!c || size.isEmpty()) return false;
    Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, rootWindow(), 0, 0,
                      static_cast<std::uint16_t>(size.width()),
                      static_cast<std::uint16_t>(size.height()), ~0u),
        nullptr));
    if (!reply) return false;
    const std::size_t bytes = static_cast<std::size_t>(xcb_get_image_data_length(reply.get()));
    const std::size_t line = static_cast<std::size_t>(size.width()) * 4;
    if (bytes < line * static_cast<std::size_t>(size.height())) return false;
    if (target.size() != size || target.format() != QImage::Format_RGB32)
        target = QImage(size, QImage::Format_RGB32);
    const std::uint8_t* data = xcb_get_image_data(reply.get());
    for (int y = 0; y < size.height(); ++y)
        std::memcpy(target.scanLine(y), data + line * static_cast<std::size_t>(y), line);
    return true;
}

QPoint X11ScreenSource::pointerPosition() {
    xcb_connection_t* c = connection();
    if (!c) return {};
    Reply<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, rootWindow()), nullptr));
    if (!reply) return {};
    return {reply->root_x, reply->root_y};
}

QRect X11ScreenSource::foregroundWindowRect() { return {}; }

}  // namespace platform::x11
