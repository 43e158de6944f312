/*
 * Reads resource pictures in the format their suffix names, never guessing, and builds the
 * overflow-arrow icons from the base style's pixmaps.
 */
#include "platform/own_pictures.h"

#include <QFileInfo>
#include <QImageReader>

namespace platform {

QPixmap ownPixmap(const QString& path) {
    // With detection off, ":/a.png" is read only by the PNG reader.
    QImageReader reader(path, QFileInfo(path).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QIcon ownIcon(const QString& path) {
    const QPixmap picture = ownPixmap(path);
    return picture.isNull() ? QIcon() : QIcon(picture);
}

QIcon QuickPictureStyle::standardIcon(StandardPixmap which, const QStyleOption* option,
                                      const QWidget* widget) const {
    if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton) {
        const QPixmap arrow = baseStyle()->standardPixmap(which, option, widget);
        // A null pixmap falls through to the proxy's usual lookup.
        if (!arrow.isNull()) return QIcon(arrow);
    }
    return QProxyStyle::standardIcon(which, option, widget);
}

}  // namespace platform
