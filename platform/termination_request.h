// SIGTERM, SIGINT (Ctrl+C) and SIGHUP (the terminal closed) as a request to end the program
// the ordinary way: the signal handler only writes
// a byte into a pipe, and the GUI thread, woken by it, runs the given action (the same way
// out as the menu's exit, which finishes a running recording first).
#pragma once

#include <functional>

class QObject;

namespace platform {

// From now on those signals run on_request on the GUI thread; the action lives as long as context.
// Only one action at a time: a second call replaces the first.
void onTerminationRequest(QObject* context, std::function<void()> on_request);

}  // namespace platform
