#include "platform/termination_request.h"

#include <fcntl.h>
#include <unistd.h>

#include <QObject>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace platform {

namespace {

int g_wake_fds[2] = {-1, -1};  // read end, write end

// Ctrl+C in the terminal and the terminal closing end the program as SIGTERM does.
constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

void onSigterm(int) {
    const int saved_errno = errno;
    const char byte = 1;
    // The pipe is non-blocking: a full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t written = ::write(g_wake_fds[1], &byte, 1);
    errno = saved_errno;
}

bool openWakePipe() {
    if (g_wake_fds[0] >= 0) return true;
    return ::pipe2(g_wake_fds, O_CLOEXEC | O_NONBLOCK) == 0;
}

}  // namespace

void onTerminationRequest(QObject* context, std::function<void()> on_request) {
    if (!openWakePipe()) return;  // the signal keeps its default action
    static QSocketNotifier* notifier = nullptr;
    delete notifier;
    notifier = new QSocketNotifier(g_wake_fds[0], QSocketNotifier::Read, context);
    // Without its action the signal ends the program again, as by default.
    QObject::connect(notifier, &QObject::destroyed, [] {
        notifier = nullptr;
        for (const int signal_number : kEndingSignals) ::signal(signal_number, SIG_DFL);
    });
    QObject::connect(notifier, &QSocketNotifier::activated, context,
                     [on_request = std::move(on_request)] {
                         char bytes[64];
                         while (::read(g_wake_fds[0], bytes, sizeof bytes) > 0) {
                         }
                         on_request();
                     });
    struct sigaction action {};
    action.sa_handler = onSigterm;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal_number : kEndingSignals) ::sigaction(signal_number, &action, nullptr);
}

}  // namespace platform
