// ProgramEntry: builds the application, shows the main window centred, runs the loop.
#include <QApplication>
#include <QScreen>

#include "platform/termination_request.h"
#include "program/application_setup.h"
#include "program/program_wiring.h"
#include "shell/main_window.h"

int main(int argc, char** argv) {
    program::prepareProcess();
    QApplication app(argc, argv);
    program::prepareApplication(app);
    program::removeStaleTemporaries();
    shell::MainWindow window;
    program::wireMainWindow(window);
    // SIGTERM leaves the way the menu's exit does: a running recording is finished first.
    platform::onTerminationRequest(&window, [&window] { window.ExitProgram(); });
    if (QScreen* screen = QApplication::primaryScreen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
    window.show();
    app.exec();
    return 0;
}
