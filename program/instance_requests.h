// One program per user and display: a start first looks for the running program and hands it
// its request; the first start serves the later ones and carries their requests out in the
// main window.
#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "platform/instance_channel.h"
#include "program/command_line.h"

namespace shell {
class MainWindow;
}

namespace program {

// How long a start waits for the running program's answer, and for the lock a start that
// runs at the same moment holds.
inline constexpr int kHandOverTimeout_ms = 5000;

// What a request does in the running program: Show brings the main window to the front
// (restored when minimised), the captures run as their hot keys do, StopRecording as F5.
void carryOut(shell::MainWindow& window, StartRequest request);

class InstanceGate {
  public:
    // Before the application exists: hands the request to the running program. Returns this
    // start's exit status when it ends here (handed over, or nothing to do); nullopt when this
    // start is to become the program.
    std::optional<int> handOver(StartRequest request);

    // Once the main window exists: listens for later starts and carries their requests out
    // in the window. Without a private folder the program runs on without listening.
    void serve(shell::MainWindow& window);

  private:
    QString socket_path_;
    std::unique_ptr<platform::InstanceStartLock> lock_;
    std::unique_ptr<platform::InstanceServer> server_;
};

}  // namespace program
