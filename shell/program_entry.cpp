// ProgramEntry: builds the application, shows the main window centred, runs the loop.
#include <QApplication>
#include <QScreen>

#include "recording/recorder_control.h"
#include "shell/main_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qinghe"));
    shell::MainWindow window;
    recording::attachRecorder(window);
    if (QScreen* screen = QApplication::primaryScreen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
    window.show();
    app.exec();
    return 0;
}
