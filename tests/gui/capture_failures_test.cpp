// Where the screen source gives no picture (no desktop to capture from, a portal that failed or
// a dialog the user cancelled), every capture and 开始录象 say why or stay quiet as the user
// chose, keep the picture they had and save nothing. A black picture must never be saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "platform/null_services.h"
#include "recording/recorder_control.h"
#include "support/capture_fixture.h"

namespace {

using testing_support::patternScreen;

// A screen like a Wayland desktop's: grabs may fail with a reason, and the foreground window is
// whatever the user picks in the desktop's dialog.
class ChosenWindowScreen final : public platform::ScreenSource {
  public:
    QImage screen = patternScreen(320, 200, 2);
    QImage chosen_window;  // null: the user cancelled, or the desktop failed (failure)
    QString failure;
    int choices = 0;

    QSize screenSize() override { return screen.size(); }
    QImage grabScreen() override { return screen; }
    QPoint pointerPosition() override { return {}; }
    QRect foregroundWindowRect() override { return {}; }
    QString lastFailure() override { return failure; }
    bool windowChosenByUser() override { return true; }
    QImage chooseWindowPicture() override {
        ++choices;
        return chosen_window;
    }
};

class CaptureFailuresTest : public testing_support::CaptureFixture {
  protected:
    void useScreen(platform::ScreenSource& source) { platform::setServices({&hot_keys, &source}); }
    void expectNothingCaptured() {
        EXPECT_TRUE(auto_saves.empty());
        EXPECT_EQ(beeps, 0);
        EXPECT_EQ(canvas().image(), previous_picture);
        EXPECT_TRUE(window->isVisible());
        settle();
        EXPECT_EQ(overlay(), nullptr);
    }
};

TEST_F(CaptureFailuresTest, EveryCaptureWithoutAScreenSaysWhyAndKeepsThePicture) {
    const QString reason = QStringLiteral("没有可以截取的屏幕");
    platform::NullScreenSource no_screen(reason);
    const struct {
        const char* name;
        unsigned key;
    } keys[] = {{"F10 full screen", platform::kVkF10},
                {"F11 window", platform::kVkF11},
                {"F12 region", platform::kVkF12}};
    for (const auto& key : keys) {
        SCOPED_TRACE(key.name);
        useScreen(no_screen);
        givePreviousPicture();
        dialogs.messages.clear();
        press(key.key);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, reason);
        EXPECT_EQ(dialogs.messages[0].flags, platform::kMbIconStop);
        expectNothingCaptured();
    }
}

TEST_F(CaptureFailuresTest, StartingARecordingWithoutAScreenSaysWhyAndAsksForNoFile) {
    const QString reason = QStringLiteral("不能录象的原因");
    platform::NullScreenSource no_screen(reason);
    useScreen(no_screen);
    recording::attachRecorder(*window);
    window->OnMainToolbarClick(0);  // 开始录象
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, reason);
    EXPECT_TRUE(dialogs.file_requests.empty());
    EXPECT_FALSE(window->isMinimized());
}

TEST_F(CaptureFailuresTest, AWindowChosenInTheDesktopsDialogBecomesThePicture) {
    ChosenWindowScreen desktop;
    desktop.chosen_window = patternScreen(90, 61, 4);
    useScreen(desktop);
    press(platform::kVkF11);
    EXPECT_EQ(desktop.choices, 1);
    EXPECT_EQ(canvas().image(), desktop.chosen_window);
    ASSERT_EQ(auto_saves.size(), 1u);
    EXPECT_EQ(auto_saves[0].picture_size, QSize(90, 61));
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(CaptureFailuresTest, AChosenWindowWhileSelectingEndsTheSelectionFirst) {
    ChosenWindowScreen desktop;
    desktop.chosen_window = patternScreen(30, 20, 6);
    useScreen(desktop);
    press(platform::kVkF12);
    ASSERT_NE(overlay(), nullptr);
    ASSERT_TRUE(overlay()->isVisible());
    press(platform::kVkF11);
    settle();
    // The desktop's dialog must see the screen, not our frozen copy of it.
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_EQ(canvas().image(), desktop.chosen_window);
}

// A screen whose grab, like a portal's, lets events run meanwhile: a key pressed then must not
// start a second capture inside the first, but after it.
class AwaitedScreen final : public platform::ScreenSource {
  public:
    QImage screen = patternScreen(200, 120, 7);
    std::function<void()> while_waiting;  // runs once, in the next grab
    int grabs = 0;
    int depth = 0;
    int deepest = 0;

    QSize screenSize() override { return screen.size(); }
    QImage grabScreen() override {
        ++grabs;
        ++depth;
        deepest = std::max(deepest, depth);
        const std::function<void()> now = std::exchange(while_waiting, nullptr);
        if (now) now();
        --depth;
        return screen;
    }
    QPoint pointerPosition() override { return {}; }
    QRect foregroundWindowRect() override { return QRect(10, 10, 50, 40); }
};

TEST_F(CaptureFailuresTest, AKeyPressedWhileTheScreenIsAwaitedRunsAfterTheCapture) {
    AwaitedScreen desktop;
    useScreen(desktop);
    const unsigned keys[] = {platform::kVkF10, platform::kVkF11, platform::kVkF12};
    for (unsigned first : keys) {
        for (unsigned during : keys) {
            SCOPED_TRACE(testing::Message() << std::hex << first << " then " << during);
            desktop.while_waiting = [&] { press(during); };
            press(first);
            EXPECT_EQ(desktop.deepest, 1);
            QCoreApplication::processEvents();
            EXPECT_EQ(desktop.deepest, 1);
            if (overlay()) overlay()->OnOverlayRightButtonUp(0, 0, 0);
            settle();
        }
    }
    // The second full-screen capture comes after the first, as its own.
    auto_saves.clear();
    desktop.grabs = 0;
    desktop.while_waiting = [&] { press(platform::kVkF10); };
    press(platform::kVkF10);
    EXPECT_EQ(auto_saves.size(), 1u);
    QCoreApplication::processEvents();
    EXPECT_EQ(desktop.grabs, 2);
    EXPECT_EQ(auto_saves.size(), 2u);
}

TEST_F(CaptureFailuresTest, ACancelledChoiceIsQuietAndAFailedOneSaysWhy) {
    ChosenWindowScreen desktop;
    useScreen(desktop);
    const struct {
        const char* name;
        QString failure;
        std::size_t messages;
    } cases[] = {{"cancelled by the user", QString(), 0u},
                 {"the desktop failed", QStringLiteral("桌面的截图服务没有应答"), 1u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        givePreviousPicture();
        dialogs.messages.clear();
        desktop.failure = c.failure;
        press(platform::kVkF11);
        ASSERT_EQ(dialogs.messages.size(), c.messages);
        if (c.messages) {
            EXPECT_EQ(dialogs.messages[0].text, c.failure);
        }
        expectNothingCaptured();
    }
}

}  // namespace
