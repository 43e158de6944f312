/*
 * Serves a stored RGB32 picture as the screen and counts each grab. A null picture makes
 * grabScreenInto fail and leaves the target as it was.
 */
#include "platform/screen_source.h"

#include <cstring>

namespace platform {

FakeScreenSource::FakeScreenSource(QImage screen) {
    setScreen(screen);
}

QImage FakeScreenSource::grabScreen() {
    ++grab_count_;
    return screen_.copy();
}

bool FakeScreenSource::startRecordingStream(QString& error) {
    if (!stream_failure_.isEmpty()) {
        error = stream_failure_;
        return false;
    }
    stream_open_ = true;
    stream_ended_ = false;
    return true;
}

bool FakeScreenSource::grabScreenInto(QImage& target) {
    if (screen_.isNull()) return false;
    // Only an unshared target of the same size and format is filled in place, so no other image
    // sees the change.
    const bool reusable = target.size() == screen_.size() &&
                          target.format() == QImage::Format_RGB32 && target.isDetached();
    if (!reusable) {
        target = grabScreen();
        return true;
    }
    ++grab_count_;
    // RGB32 has four bytes a pixel: a 100-pixel-wide screen copies 400 bytes a row.
    const auto row_bytes = static_cast<std::size_t>(screen_.width()) * 4;
    for (int y = 0; y < screen_.height(); ++y)
        std::memcpy(target.scanLine(y), screen_.constScanLine(y), row_bytes);
    return true;
}

}  // namespace platform
