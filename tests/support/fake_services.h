// The fake hot keys and screen installed for as long as this object lives. Declare it before
// the windows of a fixture, so that they are built and torn down with the fakes in place.
#pragma once

#include <QImage>

#include "platform/services.h"

namespace testing_support {

struct FakeServices {
    explicit FakeServices(QImage screen_picture = QImage(64, 48, QImage::Format_RGB32))
        : screen(std::move(screen_picture)) {
        platform::setServices({&hot_keys, &screen});
    }
    ~FakeServices() { platform::setServices({}); }
    FakeServices(const FakeServices&) = delete;
    FakeServices& operator=(const FakeServices&) = delete;

    platform::FakeHotKeys hot_keys;
    platform::FakeScreenSource screen;
};

}  // namespace testing_support
