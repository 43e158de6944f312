// Puts the program together: hands the main window the operations that the other modules
// supply (recording, saving, the options dialog, the About window, the image editor).
#pragma once

namespace shell {
class MainWindow;
}

namespace program {

void wireMainWindow(shell::MainWindow& window);

}  // namespace program
