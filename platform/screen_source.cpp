#include "platform/screen_source.h"

namespace platform {

FakeScreenSource::FakeScreenSource(QImage screen) { setScreen(screen); }

QImage FakeScreenSource::grabScreen() {
    ++grab_count_;
    return screen_.copy();
}

}  // namespace platform
