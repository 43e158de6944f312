// The hot-key message of the main window, dispatched by id in the order of the key table.
#include "capture/captures.h"
#include "shell/main_window.h"

namespace shell {

int MainWindow::OnHotKey(platform::WindowHandle, unsigned, const std::intptr_t* wparam,
                         std::intptr_t) {
    const std::intptr_t id = wparam ? *wparam : 0;
    if (id == hot_keys_.FullScreenHotKeyId)
        captures_->CaptureFullScreen();
    else if (id == hot_keys_.WindowCaptureHotKeyId)
        captures_->CaptureForegroundWindow();
    else if (id == hot_keys_.RegionCaptureHotKeyId)
        captures_->BeginRegionSelection();
    else if (id == hot_keys_.StopRecordingHotKeyId)
        callSupplied(operations_.StopRecording);
    return 1;
}

}  // namespace shell
