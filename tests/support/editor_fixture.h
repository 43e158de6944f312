// A main window with a picture in its canvas, the fakes and the scripted dialog seam, and an
// image editor opened on it: the setting of the image processor's widget tests.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <memory>

#include "capture/image_view.h"
#include "imageproc/image_editor_window.h"
#include "platform/canvas.h"
#include "shell/main_window.h"
#include "support/fake_services.h"
#include "support/picture_decoders.h"
#include "support/scripted_dialogs.h"
#include "support/test_folders.h"

namespace testing_support {

class EditorFixture : public ::testing::Test {
  protected:
    // The editor as the main window opens it, on a copy of picture (or of an empty canvas).
    std::unique_ptr<imageproc::ImageEditorWindow> openEditor(const QImage& picture) {
        main_canvas.setImage(picture);
        return std::make_unique<imageproc::ImageEditorWindow>(&window, main_canvas);
    }
    std::unique_ptr<imageproc::ImageEditorWindow> openEditorWithout(int width_px, int height_px) {
        main_canvas.setPanelSize(width_px, height_px);
        return std::make_unique<imageproc::ImageEditorWindow>(&window, main_canvas);
    }

    static QImage shown(const imageproc::ImageEditorWindow& editor) {
        return editor.canvas().image().convertToFormat(QImage::Format_RGB32);
    }
    static QImage pictureOf(const platform::Bytes& bmp) { return platform::imageFromBmp(bmp); }
    static bool undoEnabled(const imageproc::ImageEditorWindow& editor) {
        return editor.toolbarPosition(imageproc::kUndoButton)->isEnabled();
    }
    static bool redoEnabled(const imageproc::ImageEditorWindow& editor) {
        return editor.toolbarPosition(imageproc::kRedoButton)->isEnabled();
    }

    const QString temporary_folder = isolatedTemporaryFolder();
    ProgramFolder program;
    FakeServices services;
    ScriptedDialogs dialogs;
    shell::MainWindow window;
    platform::Canvas& main_canvas = *window.imageView()->mainCanvas();
};

}  // namespace testing_support
