// Where the pixels of the screen, the pointer and the foreground window come from.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <memory>

namespace platform {

class ScreenSource {
public:
    virtual ~ScreenSource() = default;
    // Size of the primary screen in pixels.
    virtual QSize screenSize() = 0;
    // The whole primary screen as it shows now (QImage::Format_RGB32, screen size).
    virtual QImage grabScreen() = 0;
    // Grabs into a reused image of the screen's size; false when the grab failed.
    // Recording calls this every pass, so implementations avoid allocating here.
    virtual bool grabScreenInto(QImage& target) {
        target = grabScreen();
        return !target.isNull();
    }
    // The mouse pointer in screen coordinates.
    virtual QPoint pointerPosition() = 0;
    // Outer rectangle (frame included) of the window the user works in; empty when unknown.
    virtual QRect foregroundWindowRect() = 0;
};

// A screen made of a picture, for tests and for sessions without a real X server.
class FakeScreenSource final : public ScreenSource {
public:
    explicit FakeScreenSource(QImage screen = {});
    void setScreen(const QImage& screen) { screen_ = screen.convertToFormat(QImage::Format_RGB32); }
    void setPointer(QPoint pointer) { pointer_ = pointer; }
    void setForegroundWindowRect(QRect rect) { foreground_ = rect; }
    int grabCount() const { return grab_count_; }

    QSize screenSize() override { return screen_.size(); }
    QImage grabScreen() override;
    QPoint pointerPosition() override { return pointer_; }
    QRect foregroundWindowRect() override { return foreground_; }

private:
    QImage screen_;
    QPoint pointer_;
    QRect foreground_;
    int grab_count_ = 0;
};

// The screen for this session: X11 when Qt runs on xcb, else a fake black screen of the
// size Qt reports for its primary screen.
std::unique_ptr<ScreenSource> createScreenSource();

}  // namespace platform
