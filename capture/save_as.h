// Saving a picture under a name the user chooses, in the format the name's extension asks for
// (bmp, jpg, tiff, png, ppm, pgm, pbm, pcx, pics, sgi), always in the main window's save
// dialog 通用对话框1. A save that writes nothing tells the user so.
#pragma once

#include "platform/dialogs.h"

class QWidget;

namespace platform {
class Canvas;
}

namespace capture {

inline const QString kSaveDialogTitle = QStringLiteral("保存抓屏图片");
inline const QString kSaveDialogFileName = QStringLiteral("未命名");
inline const QString kSaveDialogDefaultExtension = QStringLiteral("*.bmp");
inline const QString kNoPictureToSave = QStringLiteral("没找到需要保存的图片！");

// The main window's save dialog as its form gives it, opening in the pictures folder, shown
// over owner.
platform::FileDialogRequest pictureSaveDialog(QWidget* owner);

// The main window of any of the program's windows: the root of its chain of owners.
QWidget* mainWindowOf(QWidget* window);

// Asks for a name and writes canvas's picture there. owner_window holds the canvas (the main
// window, or the image editor); the dialog is the main window's in either case, shown over
// owner_window. A cancelled
// dialog writes nothing, not even the temporary file.
void SaveCanvasAs(QWidget* owner_window, platform::Canvas& canvas);

// Menu item 保存图片: saves the main canvas, whatever it holds (also the 2 x 2 empty canvas).
void OnMenuSavePicture(QWidget* main_window, platform::Canvas& main_canvas);

// Toolbar button 保存图片: with no picture (at most 2 x 2) says "没找到需要保存的图片！"
// (information icon, no title) and stops; otherwise saves like the menu item.
void OnSavePictureButton(QWidget* main_window, platform::Canvas& main_canvas);

}  // namespace capture
