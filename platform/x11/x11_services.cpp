// Chooses the X11 services when Qt runs on xcb, the fakes otherwise.
#include <QGuiApplication>
#include <QScreen>

#include "platform/hot_keys.h"
#include "platform/screen_source.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_hot_keys.h"
#include "platform/x11/x11_screen_source.h"

namespace platform {

std::unique_ptr<HotKeys> createHotKeys() {
    if (x11::available()) return std::make_unique<x11::X11HotKeys>();
    return std::make_unique<FakeHotKeys>();
}

std::unique_ptr<ScreenSource> createScreenSource() {
    if (x11::available()) return std::make_unique<x11::X11ScreenSource>();
    QSize size(1024, 768);
    if (qGuiApp && qGuiApp->primaryScreen()) size = qGuiApp->primaryScreen()->size();
    QImage black(size, QImage::Format_RGB32);
    black.fill(Qt::black);
    return std::make_unique<FakeScreenSource>(black);
}

}  // namespace platform
