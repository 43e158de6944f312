#include "capture/save_as.h"

#include <QWidget>

#include "capture/image_view.h"
#include "capture/picture_files.h"
#include "platform/canvas.h"
#include "platform/save_settings.h"

namespace capture {

platform::FileDialogRequest pictureSaveDialog(QWidget* owner) {
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogRequest::Kind::Save;
    request.owner = owner;
    request.title = kSaveDialogTitle;
    request.file_name = kSaveDialogFileName;
    request.filter = saveDialogFilter();
    // A pattern, not an extension: the dialog adds nothing to a name typed without one.
    request.default_extension = kSaveDialogDefaultExtension;
    request.initial_folder = platform::save_settings::picturesFolder();
    return request;
}

QWidget* mainWindowOf(QWidget* window) {
    QWidget* top = window ? window->window() : nullptr;
    while (top && top->parentWidget()) top = top->parentWidget()->window();
    return top;
}

void SaveCanvasAs(QWidget* owner_window, platform::Canvas& canvas) {
    // The main window's dialog, shown over the window that asks: from the maximised editor it
    // stays in front of the editor instead of bringing the main window up.
    const std::optional<QString> chosen = platform::dialogs().fileDialog(
        pictureSaveDialog(owner_window != nullptr ? owner_window->window() : nullptr));
    if (!chosen) return;
    const QString& name = *chosen;
    const std::optional<PictureFormat> format = formatForFileName(name);
    // The picture as it is once the name is confirmed (a hot key may have changed it meanwhile).
    SaveBuffers& buffers = saveBuffers();
    canvas.bmpSnapshotInto(buffers.snapshot);
    const platform::ByteView snapshot(buffers.snapshot);

    if (format != PictureFormat::Bmp) {
        // Every other name leaves the picture's BMP in "temp.bmp", as it always has; the
        // conversion works from the same bytes in memory.
        if (const int error = writeTemporaryBmp(snapshot); error != 0) {
            tellPictureNotSaved(owner_window, cannotWriteReason(temporaryBmpPath(), error));
            return;
        }
        if (!format) {
            tellPictureNotSaved(owner_window, unknownExtensionReason(name));
            return;
        }
    }
    const auto file_bytes = pictureFileBytes(snapshot, *format, buffers.encoded);
    const int error = file_bytes ? writePictureFile(*file_bytes, name) : kNotConverted;
    if (error != 0) tellPictureNotSaved(owner_window, cannotWriteReason(name, error));
}

void OnMenuSavePicture(QWidget* main_window, platform::Canvas& main_canvas) {
    SaveCanvasAs(main_window, main_canvas);
}

void OnSavePictureButton(QWidget* main_window, platform::Canvas& main_canvas) {
    if (isCanvasEmpty(main_canvas.size())) {
        platform::dialogs().messageBox(main_window, kNoPictureToSave, platform::kMbIconInformation,
                                       QString());
        return;
    }
    SaveCanvasAs(main_window, main_canvas);
}

}  // namespace capture
