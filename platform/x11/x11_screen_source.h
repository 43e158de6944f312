// The primary screen of the X server: pixels of the root window, the pointer and the
// outer rectangle of the active window.
#pragma once

#include "platform/screen_source.h"

namespace platform::x11 {

class X11ScreenSource final : public ScreenSource {
public:
    QSize screenSize() override;
    QImage grabScreen() override;
    bool grabScreenInto(QImage& target) override;
    QPoint pointerPosition() override;
    QRect foregroundWindowRect() override;
};

}  // namespace platform::x11
