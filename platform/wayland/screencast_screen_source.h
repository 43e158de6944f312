// Recording in a Wayland session: the screen's frames come from a ScreenCast portal stream
// (PipeWire), opened when a recording starts and closed when it has ended. While the stream
// runs, the recorder's grabs, the screen's size and the pointer are served from its last
// frame; everything else, and everything while no stream runs, is the wrapped source's.
#pragma once

#include <atomic>
#include <memory>

#include "platform/screen_source.h"
#include "platform/wayland/pipewire_stream.h"
#include "platform/wayland/screencast_portal.h"
#include "platform/wayland/stream_frames.h"

namespace platform::wayland {

// How long a started stream may take to deliver its first picture.
inline constexpr int kFirstPictureTimeout_ms = 10'000;
// A stream quiet this long after a change has settled: longer than the gap between two frames
// of an animation, shorter than a person notices.
inline constexpr int kSettledQuiet_ms = 150;

class ScreenCastScreenSource final : public ScreenSource {
  public:
    explicit ScreenCastScreenSource(std::unique_ptr<ScreenSource> captures);
    ~ScreenCastScreenSource() override;

    bool startRecordingStream(QString& error) override;
    void stopRecordingStream() override;
    bool recordingStreamEnded() override { return streaming_ && frames_.ended(); }

    QSize screenSize() override;
    QImage grabScreen() override;
    bool grabScreenInto(QImage& target) override;
    QPoint pointerPosition() override;
    QRect foregroundWindowRect() override { return captures_->foregroundWindowRect(); }
    void syncWithDisplay() override { captures_->syncWithDisplay(); }
    // While the stream runs: until the stream shows the change and has settled (the desktop
    // may animate the minimise), so that the recording's first pass does not show the window.
    void waitUntilWindowHidden(WindowHandle window, int timeout_ms) override;
    bool isWindowMinimized(WindowHandle window) override {
        return captures_->isWindowMinimized(window);
    }
    bool isWindowShownNormally(WindowHandle window) override {
        return captures_->isWindowShownNormally(window);
    }
    void showNextInNormalState(WindowHandle window) override {
        captures_->showNextInNormalState(window);
    }
    QString lastFailure() override { return captures_->lastFailure(); }
    // Recordings come from the screencast, whatever the wrapped source can do; when no stream
    // can be had, startRecordingStream says why.
    QString recordingUnavailableReason() override { return {}; }
    bool windowChosenByUser() override { return captures_->windowChosenByUser(); }
    QImage chooseWindowPicture() override { return captures_->chooseWindowPicture(); }

  private:
    std::unique_ptr<ScreenSource> captures_;
    LastFrame frames_;
    ScreenCastPortal portal_;
    PipeWireStream stream_{frames_};
    std::atomic<bool> streaming_{false};  // set on the GUI thread, read by the recorder too
};

}  // namespace platform::wayland
