// The hot-key message of the main window, dispatched by id in the order of the key table.
#include "capture/captures.h"
#include "shell/main_window.h"

namespace shell {

int MainWindow::OnHotKey(platform::WindowHandle, unsigned, const std::intptr_t* wparam,
                         std::intptr_t) {
    const std::intptr_t id = wparam ? *wparam : 0;
    if (id == 0) return 1;  // in the table, 0 stands for a key not held
    const HotKeyTable& table = hot_key_bindings_.table();
    if (id == table.FullScreenHotKeyId)
        captures_->CaptureFullScreen();
    else if (id == table.WindowCaptureHotKeyId)
        captures_->CaptureForegroundWindow();
    else if (id == table.RegionCaptureHotKeyId)
        captures_->BeginRegionSelection();
    else if (id == table.StopRecordingHotKeyId)
        callSupplied(operations_.StopRecording);
    return 1;
}

}  // namespace shell
