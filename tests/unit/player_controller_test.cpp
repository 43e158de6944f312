// The player's logic with the real worker thread and a fake window: loading, the control
// panel's handlers, seeking, the slider and the end of a recording. Frames wait 1,000 s each
// (the last one none), so that nothing moves on unless a test makes it.
#include "player/player_controller.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <thread>

#include "support/recording_fixtures.h"

namespace {

namespace fmt = recording::format;
using platform::Bytes;
using player::Button;
using player::MessageIcon;
using player::PlayerController;

// Six frames, numbered 1 to 6 in the controller's texts, so the slider's maximum and the "/6" in
// the frame status both come from this value.
constexpr int kFrames = 6;
// Frame size in pixels; the view's frame panel must end up exactly this size after loading.
constexpr int kW = 48, kH = 36;

// The window as the controller sees it: controls that hold what they are given, and message
// boxes answered at once.
class FakeView final : public player::PlayerView {
  public:
    // One messageBox call, kept in order so a test can check how many boxes came and each box's
    // text, icon and title.
    struct Message {
        std::string text;
        MessageIcon icon;
        std::string title;
    };

    // Each override only stores what it is given, so a test reads the controller's last
    // instruction straight from the matching field.
    void setBusyPointer(bool busy) override { busy_pointer = busy; }
    void setFileNameText(const std::string& text) override { file_name = text; }
    void showMaximised() override { shown = true; }
    void setFramePanelSize(int width_px, int height_px) override {
        frame_w = width_px;
        frame_h = height_px;
    }
    void setButtonEnabled(Button button, bool on) override { enabled[button] = on; }
    // at() throws std::out_of_range for a part outside 0..2, so a wrong part index fails the test
    // instead of writing past the array.
    void setStatusText(int part, const std::string& text) override { status.at(part) = text; }
    void setFrameEditText(const std::string& text) override { edit = text; }
    // Returns whatever the test put into edit, so setting view.edit before calling a handler
    // stands in for the user typing a frame number.
    std::string frameEditText() const override { return edit; }
    void setSliderMaximum(int maximum) override { slider_max = maximum; }
    void setSliderPosition(int position) override { slider = position; }
    // Likewise the slider: a test sets slider and then calls a release handler to act as the user
    // dragging it.
    int sliderPosition() const override { return slider; }
    void showFrame(const player::FramePicture& p, int x, int y) override {
        picture = p;
        cursor_x = x;
        cursor_y = y;
    }
    // Both timers store their interval and reset it to 0 on stop, so 0 means stopped and tests
    // wait on the value the controller passed.
    void startFinishTimer(int interval_ms) override { timer_ms = interval_ms; }
    void stopFinishTimer() override { timer_ms = 0; }
    void startSeekBusyTimer(int delay_ms) override { busy_timer_ms = delay_ms; }
    void stopSeekBusyTimer() override { busy_timer_ms = 0; }
    // Answered at once: the box is recorded and the call returns, with no modal loop to block the
    // test thread.
    void messageBox(const std::string& text, MessageIcon icon, const std::string& title) override {
        messages.push_back({text, icon, title});
    }
    // Records the exit code instead of quitting, so one test can end several controllers and
    // compare codes such as 0 and 1.
    void endPlayer(int exit_code) override { ended.push_back(exit_code); }
    // Only raises the flag; waitUntil polls and clears it on the test thread, which stands in for
    // the GUI thread's event loop. The flag is atomic because it is read and cleared in one place
    // and set through this override.
    void wakeForUpdates() override { woken = true; }

    // A snapshot of the six buttons in a fixed order, compared whole through the defaulted
    // operator==.
    struct Buttons {
        bool pause, play, fast, previous, next, go;
        bool operator==(const Buttons&) const = default;
    };
    // operator[] would insert false for an absent key, but all six buttons are seeded in the map,
    // so each read finds a stored value.
    Buttons buttons() {
        return {enabled[Button::kPause],    enabled[Button::kPlay], enabled[Button::kFast],
                enabled[Button::kPrevious], enabled[Button::kNext], enabled[Button::kGo]};
    }

    bool busy_pointer = false;
    int busy_timer_ms = 0;  // the seek's busy timer, 0 when stopped
    // Starting texts match the form's labels, so a test can tell which texts the controller has
    // not replaced yet.
    std::string file_name = "文件名：";
    bool shown = false;
    int frame_w = 0, frame_h = 0;
    // Every control is enabled in the form.
    std::map<Button, bool> enabled{{Button::kPause, true}, {Button::kPlay, true},
                                   {Button::kFast, true},  {Button::kPrevious, true},
                                   {Button::kNext, true},  {Button::kGo, true}};
    std::array<std::string, 3> status{"帧：", "播放倍率：", "创建时间："};
    std::string edit;
    // Starting values of 10 and 1 differ from what loading sets, so checking slider_max against
    // kFrames shows that the controller set it.
    int slider_max = 10, slider = 1;
    player::FramePicture picture;
    // -1 means showFrame has not been called yet.
    int cursor_x = -1, cursor_y = -1;
    int timer_ms = 0;
    std::vector<Message> messages;
    std::vector<int> ended;
    std::atomic<bool> woken{false};
};

// Field order is pause, play, fast, previous, next, go. While playing only pause and fast are
// enabled; kPaused is exactly the opposite set.
constexpr FakeView::Buttons kPlaying{true, false, true, false, false, false};
constexpr FakeView::Buttons kPaused{false, true, false, true, true, true};

class PlayerControllerTest : public ::testing::Test {
  protected:
    // Builds the recording, writes it with the fake player in front into the temporary folder, and
    // parses the same bytes in memory so expectedFrame can rebuild reference screens without going
    // through the controller.
    void SetUp() override {
        auto frames = testing_support::movingSquareFrames(kW, kH, kFrames);
        for (auto& frame : frames) frame.delay_ms = 1'000'000;
        // With a zero delay on the last frame, the worker runs off the end as soon as that frame
        // is shown, which the end-of-recording tests depend on.
        frames.back().delay_ms = 0;
        made = testing_support::recordFrames(kW, kH, frames, 6'000);
        file_bytes = testing_support::assemble(made, testing_support::fakePlayer());
        path = writeFile("录象.exe", file_bytes);
        auto opened = fmt::openRecording(file_bytes);
        // An ASSERT here aborts the test before any controller is made if the bytes do not parse.
        ASSERT_EQ(opened.error, fmt::ReadError::kNone);
        recording = opened.recording;
    }

    // Writes into the temporary folder and returns the path as a std::string for LoadRecording.
    // The QFile closes when it goes out of scope, before any controller opens the file. A failed
    // open is only an EXPECT, so the path still comes back and the test fails later.
    std::string writeFile(const QString& name, const Bytes& bytes) {
        const QString file_path = dir.filePath(name);
        QFile file(file_path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        return file_path.toStdString();
    }

    // Rebuilds screen k from the parsed recording as the reference picture; if that fails it
    // returns an empty picture, so samePixels fails instead of crashing.
    player::FramePicture expectedFrame(int k) const {
        const std::optional<Bytes> canvas = fmt::rebuildScreen(recording, k);
        EXPECT_TRUE(canvas.has_value());
        return canvas ? player::framePicture(canvas->data(), recording.screen)
                      : player::FramePicture{};
    }

    // Runs the GUI thread's part (the mailbox) until done() holds, 20 s at most.
    bool waitUntil(PlayerController& controller, const std::function<bool()>& done) {
        // A 20 s deadline keeps a controller that never reaches the awaited state from hanging the
        // suite.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            // exchange(false) clears the flag before draining, so a wake that arrives during the
            // drain leaves the flag set and is drained on the next pass.
            if (view.woken.exchange(false)) controller.drainPlaybackUpdates();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Waits until frame k is on the panel.
    bool shows(PlayerController& controller, int k) {
        // Waits on the controller's own currentFrame, which changes only as drained updates come
        // in, and not on any field of the view.
        return waitUntil(controller, [&] { return controller.currentFrame() == k; });
    }

    // The temporary folder and everything written into it are removed when the fixture is
    // destroyed.
    QTemporaryDir dir;
    testing_support::MadeRecording made;
    Bytes file_bytes;
    std::string path;
    fmt::Recording recording;
    // Shared by the single-controller tests; tests that make several controllers give each one its
    // own FakeView.
    FakeView view;
};

TEST_F(PlayerControllerTest, LoadsShowsTheFirstFrameAndItsTexts) {
    PlayerController controller(view);
    ASSERT_TRUE(controller.LoadRecording(path));
    EXPECT_TRUE(view.shown);
    EXPECT_FALSE(view.busy_pointer);
    // Before the first frame: part 2 has its text, parts 0 and 1 keep the form's.
    EXPECT_EQ(view.status[2], "创建时间：2025年12月9日12时0分0秒");
    ASSERT_TRUE(shows(controller, 1));

    EXPECT_EQ(view.frame_w, kW);
    EXPECT_EQ(view.frame_h, kH);
    EXPECT_TRUE(view.picture.samePixels(expectedFrame(1)));
    EXPECT_EQ(view.cursor_x, 0);
    EXPECT_EQ(view.cursor_y, 0);
    EXPECT_EQ(view.file_name, "文件名：录象.exe");
    EXPECT_EQ(view.edit, "1");
    EXPECT_EQ(view.slider_max, kFrames);
    EXPECT_EQ(view.slider, 1);
    EXPECT_EQ(view.status[0], "帧：1/6");
    EXPECT_EQ(view.status[1], "播放倍率：1X");
    EXPECT_EQ(view.buttons(), kPlaying);
    EXPECT_TRUE(controller.playing());
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(PlayerControllerTest, TypedFramesSeekWhilePausedAndShowWhatPlayingShows) {
    PlayerController controller(view);
    ASSERT_TRUE(controller.LoadRecording(path));
    ASSERT_TRUE(shows(controller, 1));
    // With the frame delays so long the worker would stay on frame 1 anyway; pausing makes the
    // next moves come only from the handlers.
    controller.PausePlayback();
    EXPECT_EQ(view.buttons(), kPaused);
    EXPECT_FALSE(controller.playing());

    view.edit = "4";
    // The handler reads the target through frameEditText, which returns the "4" set just above.
    controller.GoToTypedFrame();
    EXPECT_EQ(view.buttons(), kPlaying);  // during the replay
    ASSERT_TRUE(shows(controller, 4));
    EXPECT_TRUE(view.picture.samePixels(expectedFrame(4)));
    EXPECT_EQ(view.cursor_x, 9);
    EXPECT_EQ(view.cursor_y, 6);
    EXPECT_EQ(view.status[0], "帧：4/6");
    EXPECT_EQ(view.slider, 4);
    EXPECT_EQ(view.edit, "4");
    EXPECT_EQ(view.buttons(), kPaused);
    EXPECT_FALSE(controller.playing());

    // Stepping moves one frame from the paused frame; stepping back to 1 reaches the lower bound,
    // and the refusal test goes one step further.
    controller.StepForward();
    ASSERT_TRUE(shows(controller, 5));
    EXPECT_TRUE(view.picture.samePixels(expectedFrame(5)));
    controller.StepBack();
    ASSERT_TRUE(shows(controller, 4));
    EXPECT_TRUE(view.picture.samePixels(expectedFrame(4)));
    for (int k : {3, 2, 1}) {
        controller.StepBack();
        ASSERT_TRUE(shows(controller, k));
    }
    EXPECT_TRUE(view.picture.samePixels(expectedFrame(1)));
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(PlayerControllerTest, ASeekThatTakesLongShowsTheBusyPointerUntilItsTargetShows) {
    PlayerController controller(view);
    ASSERT_TRUE(controller.LoadRecording(path));
    ASSERT_TRUE(shows(controller, 1));
    controller.PausePlayback();
    EXPECT_EQ(view.busy_timer_ms, 0);

    view.edit = "5";
    controller.GoToTypedFrame();
    // The seek starts the busy timer with the controller's delay constant, but the pointer is not
    // busy yet.
    EXPECT_EQ(view.busy_timer_ms, player::kSeekBusyDelayMs);
    EXPECT_FALSE(view.busy_pointer) << "not before the delay";
    // The target reaches the window only when the GUI thread drains the mailbox, so the
    // timer's tick comes first here, as it does for a seek that takes long.
    controller.onSeekTakingLong();
    EXPECT_TRUE(view.busy_pointer);
    ASSERT_TRUE(shows(controller, 5));
    // Once the target is shown, the pointer is cleared and the busy timer is stopped together.
    EXPECT_FALSE(view.busy_pointer);
    EXPECT_EQ(view.busy_timer_ms, 0);
    controller.onSeekTakingLong();  // a tick that comes late changes nothing
    EXPECT_FALSE(view.busy_pointer);

    // A seek that is over before the delay never shows it.
    view.edit = "2";
    controller.GoToTypedFrame();
    ASSERT_TRUE(shows(controller, 2));
    controller.onSeekTakingLong();
    EXPECT_FALSE(view.busy_pointer);
}

TEST_F(PlayerControllerTest, RefusedFrameNumbersSayWhyAndChangeNothing) {
    PlayerController controller(view);
    ASSERT_TRUE(controller.LoadRecording(path));
    ASSERT_TRUE(shows(controller, 1));
    controller.PausePlayback();

    // One refused input: the typed text, the handler to call through a member pointer, the
    // expected message and the edit box's text afterwards.
    struct Row {
        const char* typed;
        void (PlayerController::*handler)();
        const char* message;
        const char* box_after;
    };
    // Frame 1 is shown, yet "6" with StepForward is refused, so the step handlers work from the
    // number in the edit box and not from the shown frame. "1" backward would give 0, and "6"
    // forward would give 7.
    const Row rows[] = {
        {"1", &PlayerController::StepBack, "请选择当前帧！", "1"},
        {"", &PlayerController::GoToTypedFrame, "请选择当前帧！", ""},
        {"-3", &PlayerController::GoToTypedFrame, "当前帧不能为负！", ""},
        {"7", &PlayerController::GoToTypedFrame, "选择当前帧错误！", ""},
        {"6", &PlayerController::StepForward, "选择当前帧错误！", ""},
    };
    for (const Row& row : rows) {
        view.messages.clear();
        view.edit = row.typed;
        (controller.*row.handler)();
        ASSERT_EQ(view.messages.size(), 1u) << row.typed;
        EXPECT_EQ(view.messages[0].text, row.message);
        EXPECT_EQ(view.messages[0].icon, MessageIcon::kNone);
        EXPECT_EQ(view.messages[0].title, "");
        EXPECT_EQ(view.edit, row.box_after);
        EXPECT_EQ(view.buttons(), kPaused) << row.typed;
        // A refusal leaves the worker running and never asks it to stop.
        EXPECT_FALSE(controller.control().stopRequested()) << row.typed;  // the worker goes on
    }
    // Drains whatever is pending so the check below sees the controller's settled frame.
    controller.drainPlaybackUpdates();
    EXPECT_EQ(controller.currentFrame(), 1);
    EXPECT_TRUE(view.picture.samePixels(expectedFrame(1)));
}

TEST_F(PlayerControllerTest, SliderPressStopsAndReleaseSeeksToItsPosition) {
    PlayerController controller(view);
    ASSERT_TRUE(controller.LoadRecording(path));
    ASSERT_TRUE(shows(controller, 1));

    // While playing, a press asks the worker to end and enables 定位.
    controller.StopForSliderSeek();
    // The press enables the go button while the slider is held.
    EXPECT_TRUE(view.enabled[Button::kGo]);
    EXPECT_TRUE(controller.control().stopRequested());
    view.slider = 3;  // the position at release counts
    controller.SeekToSliderPosition();
    // The release turns the go button off again as the seek starts.
    EXPECT_FALSE(view.enabled[Button::kGo]);
    ASSERT_TRUE(shows(controller, 3));
    EXPECT_TRUE(view.picture.samePixels(expectedFrame(3)));
    EXPECT_EQ(view.buttons(), kPaused);

    // Released at the maximum: the last frame, paused; play lets the recording run out.
    controller.StopForSliderSeek();
    // slider_max was set to kFrames at load time, so this releases the slider on the last frame.
    view.slider = view.slider_max;
    controller.SeekToSliderPosition();
    ASSERT_TRUE(shows(controller, kFrames));
    EXPECT_TRUE(view.picture.samePixels(expectedFrame(kFrames)));
    EXPECT_EQ(view.buttons(), kPaused);

    // The last frame has no delay, so resuming ends the worker at once and the finish timer is
    // started with 10 ms.
    controller.ResumePlayback();
    ASSERT_TRUE(waitUntil(controller, [&] { return view.timer_ms == 10; }));
    controller.ShowPlaybackFinished();  // 时钟1's tick
    // A normal finish ends with exit code 0; refused files end with 1.
    EXPECT_EQ(view.ended, std::vector<int>{0});
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].text, "播放完毕");
    EXPECT_EQ(view.messages[0].icon, MessageIcon::kInformation);
    EXPECT_EQ(view.messages[0].title, "信息");
    EXPECT_EQ(view.timer_ms, 0);
    EXPECT_FALSE(controller.workerRunning());
}

TEST_F(PlayerControllerTest, ReleaseWithoutPressStillSeeks) {
    // A release that follows no press finds the worker running without a stop request; the
    // seek must not wait for the recording to run out.
    PlayerController controller(view);
    ASSERT_TRUE(controller.LoadRecording(path));
    ASSERT_TRUE(shows(controller, 1));
    // No StopForSliderSeek comes first, so the worker is still running and has no stop request
    // when the release arrives.
    view.slider = 5;
    controller.SeekToSliderPosition();
    ASSERT_TRUE(shows(controller, 5));
    EXPECT_TRUE(view.picture.samePixels(expectedFrame(5)));
}

TEST_F(PlayerControllerTest, SpeedTakesEffectAtTheNextShownFrame) {
    PlayerController controller(view);
    ASSERT_TRUE(controller.LoadRecording(path));
    ASSERT_TRUE(shows(controller, 1));
    // The new speed is not shown at once; because the next frame is 1,000 s away, pausing and
    // stepping force a new frame so the change can be seen.
    controller.CycleSpeed();
    EXPECT_EQ(view.status[1], "播放倍率：1X");
    controller.PausePlayback();
    controller.StepForward();
    ASSERT_TRUE(shows(controller, 2));
    EXPECT_EQ(view.status[1], "播放倍率：2X");
}

TEST_F(PlayerControllerTest, CloseButtonEndsThePlayerWhetherPlayingOrPaused) {
    // One pass plays and one pauses, each with a fresh view, so each ended list holds exactly one
    // code.
    for (bool paused : {false, true}) {
        FakeView fresh;
        PlayerController controller(fresh);
        ASSERT_TRUE(controller.LoadRecording(path));
        // The pause may come before the first frame has been drained; closing still has to stop
        // the worker.
        if (paused) controller.PausePlayback();
        controller.ClosePlayer();
        EXPECT_EQ(fresh.ended, std::vector<int>{0});
        EXPECT_FALSE(controller.workerRunning());
        EXPECT_TRUE(fresh.messages.empty());
    }
}

TEST_F(PlayerControllerTest, ForeignAndDamagedFilesAreRefused) {
    Bytes damaged = file_bytes;
    // Flips one bit 20 bytes past the player's bytes, inside the recording data, which must be
    // refused with the damaged-file message.
    damaged[testing_support::fakePlayer().size() + 20] ^= 0x08;
    // A few bytes that declare a screen no memory limit holds.
    fmt::RecordingTrailer huge;
    platform::bmp::writeHeader(huge.screen_header.data(), 10922, 16000);
    struct Row {
        std::string file;
        const char* message;
    };
    // The first three rows are a bare player, a missing path and a folder, and all three share the
    // same message.
    const Row rows[] = {
        {writeFile("player-alone", testing_support::fakePlayer()), "错误的文件!"},
        {dir.filePath("missing.exe").toStdString(), "错误的文件!"},
        {dir.path().toStdString(), "错误的文件!"},  // a folder
        {writeFile("damaged.exe", damaged), "录象文件已损坏!"},
        {writeFile("huge.exe", fmt::assembleRecording(testing_support::fakePlayer(), {}, huge)),
         "录象画面太大，无法播放!"},
    };
    for (const Row& row : rows) {
        FakeView fresh;
        PlayerController controller(fresh);
        EXPECT_FALSE(controller.LoadRecording(row.file));
        ASSERT_EQ(fresh.messages.size(), 1u) << row.file;
        EXPECT_EQ(fresh.messages[0].text, row.message);
        // Every refusal uses the stop icon, never shows the window, leaves no worker running and
        // ends the player with code 1.
        EXPECT_EQ(fresh.messages[0].icon, MessageIcon::kStop);
        EXPECT_FALSE(fresh.shown);
        EXPECT_FALSE(controller.workerRunning());
        EXPECT_EQ(fresh.ended, std::vector<int>{1});
    }
}

TEST_F(PlayerControllerTest, RecordingWithoutFramesEndsWithTheFinishedMessage) {
    // An empty frame list; the recording still loads and reports zero frames.
    const auto empty = testing_support::recordFrames(kW, kH, {});
    const std::string empty_path =
        writeFile("empty.exe", testing_support::assemble(empty, testing_support::fakePlayer()));
    PlayerController controller(view);
    ASSERT_TRUE(controller.LoadRecording(empty_path));
    EXPECT_EQ(controller.frameCount(), 0);
    // The worker ends at once and 时钟1 is started; its tick brings the message.
    ASSERT_TRUE(waitUntil(controller, [&] { return view.timer_ms == 10; }));
    // No message comes until the test stands in for the timer's tick by calling
    // ShowPlaybackFinished.
    EXPECT_TRUE(view.messages.empty());
    controller.ShowPlaybackFinished();
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].text, "播放完毕");
    EXPECT_EQ(view.ended, std::vector<int>{0});
}

}  // namespace
