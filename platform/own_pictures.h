// The program's own pictures (its resources), read the quick way, and the application style
// that keeps Qt from reading its own pictures the slow way.
//
// Whenever Qt's image reader may guess a picture's format, it first loads every image-format
// plugin installed on the machine (TIFF, WebP, MNG, ... each with its libraries), even to read a
// PNG it decodes itself. That costs several milliseconds, and at start-up it is the biggest
// single cost after Qt itself. The program knows what its pictures are, so it names the format
// and forbids the guess; Qt's own pictures come through the style below.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QProxyStyle>

namespace platform {

// The picture at `path` (a resource such as ":/toolbar/00.png"), in the format its suffix
// names; a null pixmap when it cannot be read as that format.
QPixmap ownPixmap(const QString& path);
QIcon ownIcon(const QString& path);

// The application's usual style, except that the arrows of the menu bar's and the toolbars'
// overflow buttons are made from the style's pixmaps rather than from picture files. Qt asks
// for those arrows when it builds any menu bar or toolbar.
class QuickPictureStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override;
};

}  // namespace platform
