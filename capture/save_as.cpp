#include "capture/save_as.h"

#include <QWidget>

#include "capture/image_view.h"
#include "capture/picture_files.h"
#include "platform/canvas.h"
#include "platform/save_settings.h"

namespace capture {

platform::FileDialogRequest pictureSaveDialog(QWidget* main_window) {
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogRequest::Kind::Save;
    request.owner = main_window;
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
    const std::optional<QString> chosen =
        platform::dialogs().fileDialog(pictureSaveDialog(mainWindowOf(owner_window)));
    if (!chosen) return;
    const QString& name = *chosen;
    const std::optional<PictureFormat> format = formatForFileName(name);
    // The picture as it is once the name is confirmed (a hot key may have changed it meanwhile).
    const platform::Bytes snapshot = canvas.bmpSnapshot();

    if (format == PictureFormat::Bmp) {
        if (writeBmpFile(snapshot, name) != WriteResult::Written)
            tellPictureNotSaved(owner_window, cannotWriteReason(name));
        return;
    }
    if (writeTemporaryBmp(snapshot) != WriteResult::Written) {
        tellPictureNotSaved(owner_window, cannotWriteReason(temporaryBmpPath()));
        return;
    }
    if (!format) {
        tellPictureNotSaved(owner_window, unknownExtensionReason(name));
        return;
    }
    if (convertTemporaryBmp(name, *format) != WriteResult::Written)
        tellPictureNotSaved(owner_window, cannotWriteReason(name));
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
