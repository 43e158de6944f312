// The services of a session that offers no way to capture the screen or to grab keys: every
// grab gives no picture and says why, every key registration fails. The program never falls
// back to a made-up (black) screen.
#pragma once

#include <QString>

#include "platform/hot_keys.h"
#include "platform/screen_source.h"

namespace platform {

class NullScreenSource final : public ScreenSource {
  public:
    explicit NullScreenSource(QString reason) : reason_(std::move(reason)) {}
    // Qt's idea of the primary screen, so that windows can still be laid out.
    QSize screenSize() override;
    QImage grabScreen() override { return {}; }
    bool grabScreenInto(QImage&) override { return false; }
    QPoint pointerPosition() override { return {}; }
    QRect foregroundWindowRect() override { return {}; }
    QString lastFailure() override { return reason_; }
    QString recordingUnavailableReason() override { return reason_; }

  private:
    QString reason_;
};

class NullHotKeys final : public HotKeys {
  public:
    int registerHotKey(WindowHandle, unsigned, unsigned) override { return 0; }
    bool unregisterHotKey(WindowHandle, int) override { return false; }
    bool routeMessage(WindowHandle, unsigned, MessageCallback) override { return false; }
};

}  // namespace platform
