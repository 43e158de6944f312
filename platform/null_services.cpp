/*
 * Gives the screen size to a source that cannot capture.
 */
#include "platform/null_services.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {

QSize NullScreenSource::screenSize() {
    // Empty when no GUI application or primary screen exists.
    if (qGuiApp && qGuiApp->primaryScreen()) return qGuiApp->primaryScreen()->size();
    return {};
}

}  // namespace platform
