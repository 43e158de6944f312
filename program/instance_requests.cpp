/*
 * Lets a start either hand its request to the program already running or become that program.
 * handOver runs first, before the application exists: it stores the socket path, takes the start
 * lock and tries to deliver the request's word. serve runs once the main window exists: it listens
 * at the path handOver stored and then drops the lock, so handOver must come before serve.
 * carryOut turns a received request into the window's own action.
 */
#include "program/instance_requests.h"

#include <QTimer>
#include <cstdio>

#include "capture/captures.h"
#include "shell/main_window.h"

namespace program {

namespace {

void bringToFront(shell::MainWindow& window) {
    // Clears only the minimised bit, so a window that was maximised comes back maximised.
    if (window.isMinimized()) window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

// Flushed at once so the text is out before the start exits with its status.
void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toUtf8().constData(), stream);
    std::fflush(stream);
}

}  // namespace

void carryOut(shell::MainWindow& window, StartRequest request) {
    switch (request) {
        case StartRequest::Show:
            bringToFront(window);
            break;
        case StartRequest::CaptureScreen:
            window.captures()->CaptureFullScreen();
            break;
        case StartRequest::CaptureWindow:
            window.captures()->CaptureForegroundWindow();
            break;
        case StartRequest::CaptureRegion:
            window.captures()->BeginRegionSelection();
            break;
        case StartRequest::StopRecording:
            shell::callSupplied(window.operations().StopRecording);
            break;
        // Neither has a word in kWords, so no received request can be one of them.
        case StartRequest::Help:
        case StartRequest::Version:
            break;
    }
}

std::optional<int> InstanceGate::handOver(StartRequest request) {
    socket_path_ = platform::instanceSocketPath();
    // An empty path leaves no channel to look for; a stop request then has nothing to stop and
    // exits 0, while any other request starts the program.
    if (socket_path_.isEmpty()) {
        // No private folder: nothing can be looked for safely, so this start runs on its own.
        return request == StartRequest::StopRecording ? std::optional<int>(kExitOk) : std::nullopt;
    }
    // Held in lock_ until serve releases it at its end, covering the time from this lookup to
    // listening.
    lock_ = std::make_unique<platform::InstanceStartLock>(socket_path_, kHandOverTimeout_ms);
    switch (
        platform::sendToRunningInstance(socket_path_, requestWord(request), kHandOverTimeout_ms)) {
        case platform::HandOver::Delivered:
            return kExitOk;
        case platform::HandOver::NoInstance:
            if (request == StartRequest::StopRecording) {
                print(stderr, nothingToStopText());
                return kExitOk;
            }
            return std::nullopt;
        case platform::HandOver::Refused:
        case platform::HandOver::NoAnswer:
            print(stderr, noAnswerText());
            return kExitNoAnswer;
    }
    // Reached only by a value that none of the cases names.
    return kExitNoAnswer;
}

void InstanceGate::serve(shell::MainWindow& window) {
    if (socket_path_.isEmpty()) return;
    server_ = std::make_unique<platform::InstanceServer>();
    // The server is told which words are requests, by the same table that decodes them below.
    server_->setKnownRequest(
        [](const QByteArray& word) { return requestFromWord(word).has_value(); });
    QObject::connect(server_.get(), &platform::InstanceServer::requestReceived, &window,
                     [&window](const QByteArray& word) {
                         const std::optional<StartRequest> request = requestFromWord(word);
                         // Words that decode to no request are dropped here as well.
                         if (!request) return;
                         // After the answer has gone: the start that asked need not wait for
                         // a capture.
                         QTimer::singleShot(0, &window,
                                            [&window, r = *request] { carryOut(window, r); });
                     });
    // A failure to listen is only printed: the program runs on, and later starts cannot reach it.
    if (!server_->listen(socket_path_))
        print(
            stderr,
            QStringLiteral("qinghe: 无法等候后来的启动 (cannot listen at %1)\n").arg(socket_path_));
    // Released only after listening was tried, so a start waiting on the lock then finds the
    // server.
    lock_.reset();
}

}  // namespace program
