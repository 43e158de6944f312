// Takes one picture through the program's own Screenshot portal client and writes it as PNG:
// a check of a desktop's portal with the code the program uses.
//   qh-portal-screenshot OUT.png [--interactive]
// Prints "WxH" and exits 0, or prints why there is no picture and exits 1.
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

#include "platform/wayland/portal_screen_source.h"

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) return 2;
    const bool interactive = argc > 2 && QByteArray(argv[2]) == "--interactive";
    platform::wayland::PortalScreenSource source;
    const QImage picture = interactive ? source.chooseWindowPicture() : source.grabScreen();
    if (picture.isNull() || !picture.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::printf("no picture: %s\n", qPrintable(source.lastFailure()));
        return 1;
    }
    std::printf("%dx%d\n", picture.width(), picture.height());
    return 0;
}
