// The way into the image processor from the main window (menu item 图片处理 and toolbar
// button 图片处理): ImageEditorWindow loaded modally with the main window as its owner.
#pragma once

class QWidget;

namespace platform {
class Canvas;
}

namespace imageproc {

// Opens the editor on a copy of main_canvas's picture and returns once it is closed. The
// editor never writes main_canvas.
void OnMenuImageProcessor(QWidget* main_window, const platform::Canvas& main_canvas);

}  // namespace imageproc
