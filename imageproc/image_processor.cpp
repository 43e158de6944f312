/*
 * Builds the editor on the stack and runs it modally, so it is destroyed once closed.
 */
#include "imageproc/image_processor.h"

#include "imageproc/image_editor_window.h"
#include "platform/dialogs.h"

namespace imageproc {

void OnMenuImageProcessor(QWidget* main_window, const platform::Canvas& main_canvas) {
    ImageEditorWindow editor(main_window, main_canvas);
    platform::dialogs().execModal(editor);
}

}  // namespace imageproc
