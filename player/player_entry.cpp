// The player program. A recording file is this executable with the recording appended, so the
// player plays its own file; `qinghe-player <recording-file>` plays the given file instead
// (for tests and for looking at a recording without running it).
#include <QApplication>

#include "player/player_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qinghe-player"));
    const QStringList arguments = QApplication::arguments();
    const QString path =
        arguments.size() > 1 ? arguments.at(1) : QApplication::applicationFilePath();

    player::PlayerWindow window;
    QObject::connect(&window, &player::PlayerWindow::ended, &app, &QApplication::exit,
                     Qt::QueuedConnection);
    if (!window.LoadRecording(path)) return 1;
    return app.exec();
}
