// The hot-key message of the main window, dispatched by id.
#include "shell/main_window.h"

namespace shell {

int MainWindow::OnHotKey(platform::WindowHandle, unsigned, const std::intptr_t* wparam,
                         std::intptr_t) {
    const std::intptr_t id = wparam ? *wparam : 0;
    (void)id;  // The captures and the recorder are dispatched from here as they are built.
    return 1;
}

}  // namespace shell
