// ProgramEntry: builds the application, shows the main window centred, runs the loop.
#include <QApplication>
#include <QScreen>

#include "capture/auto_save.h"
#include "capture/image_view.h"
#include "capture/save_as.h"
#include "recording/recorder_control.h"
#include "shell/main_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qinghe"));
    shell::MainWindow window;
    recording::attachRecorder(window);
    platform::Canvas& main_canvas = *window.imageView()->mainCanvas();
    // Both lambdas hold window and main_canvas by reference; window lives until main returns,
    // after the event loop has ended.
    window.operations().AutoSaveCapture = [&] { capture::AutoSaveCapture(&window, main_canvas); };
    window.operations().SaveMainCanvasAs = [&] { capture::SaveCanvasAs(&window, main_canvas); };
    if (QScreen* screen = QApplication::primaryScreen()) {
        // The frame geometry includes the title bar, so the whole window is centred on the
        // available area; with no primary screen, the window keeps its default place.
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
    window.show();
    app.exec();
    return 0;
}
