#include "platform/wayland/screencast_screen_source.h"

#include <QCoreApplication>
#include <QEventLoop>

#include "platform/wayland/screencast_token.h"

namespace platform::wayland {

ScreenCastScreenSource::ScreenCastScreenSource(std::unique_ptr<ScreenSource> captures)
    : captures_(std::move(captures)) {}

ScreenCastScreenSource::~ScreenCastScreenSource() {
    stopRecordingStream();
}

bool ScreenCastScreenSource::startRecordingStream(QString& error) {
    stopRecordingStream();
    ScreenCastStream stream;
    QString new_token;
    if (!portal_.open(loadScreenCastToken(), stream, new_token, error)) return false;
    // Kept as soon as the desktop hands it out: the user chose, and is not asked again even
    // when this stream fails.
    if (!new_token.isEmpty()) saveScreenCastToken(new_token);
    if (!stream_.start(stream.pipewire_fd, stream.node_id, &error)) {
        portal_.close();
        return false;
    }
    if (!frames_.waitForFirstPicture(kFirstPictureTimeout_ms)) {
        error = QStringLiteral("the screencast sent no picture");
        stream_.stop();
        portal_.close();
        return false;
    }
    streaming_ = true;
    return true;
}

void ScreenCastScreenSource::waitUntilWindowHidden(WindowHandle window, int timeout_ms) {
    if (!streaming_) {
        captures_->waitUntilWindowHidden(window, timeout_ms);
        return;
    }
    // Qt sends its requests (the minimise among them) to the compositor from its event loop.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Frames come only on damage: the next ones show the window going.
    frames_.waitUntilSettled(frames_.pictureCount(), kSettledQuiet_ms, timeout_ms);
}

void ScreenCastScreenSource::stopRecordingStream() {
    if (!streaming_) return;
    streaming_ = false;
    stream_.stop();
    portal_.close();
}

// The recorder's worker calls these only between the stream's start and the end of the
// recording, while streaming_ stays true.
QSize ScreenCastScreenSource::screenSize() {
    return streaming_ ? frames_.pictureSize() : captures_->screenSize();
}

QImage ScreenCastScreenSource::grabScreen() {
    if (!streaming_) return captures_->grabScreen();
    QImage picture;
    frames_.copyPictureInto(picture);
    return picture;
}

bool ScreenCastScreenSource::grabScreenInto(QImage& target) {
    return streaming_ ? frames_.copyPictureInto(target) : captures_->grabScreenInto(target);
}

QPoint ScreenCastScreenSource::pointerPosition() {
    return streaming_ ? frames_.pointer() : captures_->pointerPosition();
}

}  // namespace platform::wayland
