/*
 * Fills the main window's supplied operations with calls into the capture, options, About and
 * image-editor modules. The lambdas capture the window and its main canvas by reference and are
 * stored in the window's own operations, so they stay valid as long as the window and that canvas
 * do.
 */
#include "program/program_wiring.h"

#include "capture/auto_save.h"
#include "capture/image_view.h"
#include "capture/save_as.h"
#include "imageproc/image_processor.h"
#include "recording/recorder_control.h"
#include "shell/about_window.h"
#include "shell/main_window.h"
#include "shell/options_dialog.h"

namespace program {

void wireMainWindow(shell::MainWindow& window) {
    recording::attachRecorder(window);
    shell::SuppliedOperations& operations = window.operations();
    // Looked up once here; every operation below reuses this same canvas.
    platform::Canvas& main_canvas = *window.imageView()->mainCanvas();
    operations.AutoSaveCapture = [&window, &main_canvas] {
        capture::AutoSaveCapture(&window, main_canvas);
    };
    operations.SaveMainCanvasAs = [&window, &main_canvas] {
        capture::SaveCanvasAs(&window, main_canvas);
    };
    operations.LoadOptionsDialog = [&window] { shell::OnMenuSaveOptions(&window); };
    operations.LoadHotKeyOptions = [&window] { shell::OnMenuHotKeyOptions(&window); };
    operations.LoadAboutWindow = [] { shell::OnMenuAbout(); };
    operations.LoadImageEditorWindow = [&window, &main_canvas] {
        imageproc::OnMenuImageProcessor(&window, main_canvas);
    };
}

}  // namespace program
