// A recording driven by a script instead of the clock: the screen shows one picture per pass,
// each pass's work takes a fixed number of milliseconds, and the wait between passes returns
// at once after setting up the next pass. The script runs on the worker's thread, between its
// passes, so the fake screen is never touched by two threads at once.
#pragma once

#include <QImage>
#include <QPoint>
#include <functional>
#include <vector>

#include "platform/bmp.h"
#include "platform/screen_source.h"
#include "recording/recorder_pacing.h"

namespace testing_support {

// One pass's screen: a picture and the pointer.
struct Shot {
    QImage picture;
    QPoint pointer;
};

// paint(x, y) gives the pixel as 0xRRGGBB, y = 0 being the top row.
inline QImage paintedPicture(int width_px, int height_px,
                             const std::function<std::uint32_t(int, int)>& paint) {
    QImage picture(width_px, height_px, QImage::Format_RGB32);
    for (int y = 0; y < height_px; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width_px; ++x) row[x] = 0xFF000000u | paint(x, y);
    }
    return picture;
}

// The snapshot the recorder makes of a picture.
inline platform::Bytes snapshotOf(const QImage& picture) {
    const QImage rgb32 = picture.convertToFormat(QImage::Format_RGB32);
    return platform::bmp::fromBgrx(rgb32.constBits(), rgb32.width(), rgb32.height(),
                                   static_cast<std::size_t>(rgb32.bytesPerLine()));
}

// What the script does once every shot has had its pass.
enum class AtTheEnd {
    kRequestStop,  // as a user who stops at once
    kWaitForStop,  // the last shot stays; the wait lasts until someone else requests the stop
};

class ScriptedPacing final : public recording::RecorderPacing {
  public:
    // The screen shows shots[0] now; after pass i it shows shots[i + 1]. Each pass's work
    // takes work_ms.
    ScriptedPacing(platform::FakeScreenSource& screen, std::vector<Shot> shots, int work_ms = 40,
                   AtTheEnd at_the_end = AtTheEnd::kRequestStop)
        : screen_(screen), shots_(std::move(shots)), work_ms_(work_ms), at_the_end_(at_the_end) {
        show(0);
    }

    std::int64_t tickMs() override {
        const std::int64_t now = now_ms_;
        now_ms_ += work_ms_;
        return now;
    }
    void waitBetweenPasses(int wait_ms, recording::StopSignal& stop) override {
        waits_ms_.push_back(wait_ms);
        ++passes_;
        if (after_pass_) after_pass_(passes_);
        if (static_cast<std::size_t>(passes_) < shots_.size())
            show(passes_);
        else if (at_the_end_ == AtTheEnd::kRequestStop)
            stop.request();
        else
            stop.waitFor(kHour_ms);  // only a stop request ends this wait
    }

    // Runs on the worker's thread after pass n (1-based), before the next shot is shown.
    void setAfterPass(std::function<void(int)> after_pass) { after_pass_ = std::move(after_pass); }
    int passes() const { return passes_; }
    const std::vector<int>& waits_ms() const { return waits_ms_; }

  private:
    void show(int index) {
        const Shot& shot = shots_[static_cast<std::size_t>(index)];
        screen_.setScreen(shot.picture);
        screen_.setPointer(shot.pointer);
    }

    static constexpr int kHour_ms = 3'600'000;

    platform::FakeScreenSource& screen_;
    std::vector<Shot> shots_;
    int work_ms_;
    AtTheEnd at_the_end_;
    std::int64_t now_ms_ = 1000;
    int passes_ = 0;
    std::vector<int> waits_ms_;
    std::function<void(int)> after_pass_;
};

}  // namespace testing_support
