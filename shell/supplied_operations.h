// Operations that the menus, the toolbar, the hot keys and the captures reach but that other
// parts of the program supply: recording, saving, the options dialog, the About window and the
// image editor. Each is set where its part is wired into the main window; an unset one does
// nothing.
#pragma once

#include <QString>
#include <functional>

namespace shell {

struct SuppliedOperations {
    // Asks for a file name and starts a recording (toolbar 开始录象, menu 开始录象).
    std::function<void()> StartRecording;
    // The menu item 播放录象: makes sure "录象文件" exists, then ChooseAndPlayRecording.
    std::function<void()> PlayRecording;
    // Plays the recording file the user chose in 播放录象's dialog; false when nothing could be
    // started. Unset, the file is opened as the desktop would.
    std::function<bool(const QString& path)> OpenRecordingFile;
    // F5 and the main window's activation: ends a running recording.
    std::function<void()> StopRecording;
    // The way out of the program (退出程序, 退出, the close button): ends a running recording
    // and waits until its file is complete.
    std::function<void()> FinishRecordingBeforeExit;
    // The last step of every capture: saves the picture or brings the window back to normal.
    std::function<void()> AutoSaveCapture;
    // SaveCanvasAs with the main window and MainCanvas: asks for a name and writes the picture.
    std::function<void()> SaveMainCanvasAs;
    // Modal windows: ImageEditorWindow and OptionsDialog owned by the main window (the dialog
    // on its first page), AboutWindow without an owner.
    std::function<void()> LoadImageEditorWindow;
    std::function<void()> LoadOptionsDialog;
    // The menu item 热键选项: OptionsDialog as above, on its hot-key page.
    std::function<void()> LoadHotKeyOptions;
    std::function<void()> LoadAboutWindow;
};

inline void callSupplied(const std::function<void()>& operation) {
    if (operation) operation();
}

}  // namespace shell
