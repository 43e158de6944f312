// ProgramEntry: reads the command line, hands a request to the program that already runs for
// this user and display, or builds the application, shows the main window centred and runs
// the loop.
#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "platform/termination_request.h"
#include "program/application_setup.h"
#include "program/command_line.h"
#include "program/instance_requests.h"
#include "program/program_wiring.h"
#include "shell/main_window.h"

namespace {

int print(std::FILE* stream, const QString& text, int status) {
    std::fputs(text.toUtf8().constData(), stream);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    program::prepareProcess();
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
    const program::CommandLine command = program::parseCommandLine(arguments);
    if (!command.error.isEmpty())
        return print(stderr, program::usageErrorText(command.error), program::kExitUsage);
    if (command.request == program::StartRequest::Help)
        return print(stdout, program::helpText(), program::kExitOk);
    if (command.request == program::StartRequest::Version)
        return print(stdout, program::versionText(), program::kExitOk);

    program::InstanceGate gate;
    if (const std::optional<int> status = gate.handOver(command.request)) return *status;

    // Qt's own options are not offered: the command line has been read above.
    int qt_argc = 1;
    QApplication app(qt_argc, argv);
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
    gate.serve(window);
    if (command.request == program::StartRequest::Show) {
        window.show();
    } else {
        // A capture asked for by the start that started the program: before the window first
        // shows, so that the window in front (F11) is still the user's and the screen holds
        // nothing of ours. The window comes up afterwards in any case.
        QTimer::singleShot(0, &window, [&window, r = command.request] {
            program::carryOut(window, r);
            if (!window.isVisible()) window.show();
        });
    }
    app.exec();
    return 0;
}
