// The player window offscreen with the real worker thread: loading, the control panel's
// handlers, seeking, the slider and the end of a recording. Frames wait 1,000 s each (the last
// one none), so that nothing moves on unless a test makes it.
#include "player/player_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>

#include "player/frame_image.h"
#include "support/recording_fixtures.h"
#include "support/scripted_dialogs.h"

namespace {

namespace fmt = recording::format;
using platform::Bytes;
using player::PlayerWindow;

// Frames are numbered from 1, so they run 1 to 6.
constexpr int kFrames = 6;
// The frame size, which is also the size the frame view takes.
constexpr int kW = 48, kH = 36;

// The exit codes the window ended with.
struct EndedSpy {
    // Records each ended code in order. Finished or closed runs give 0 and refused files give 1 in
    // the tests below.
    explicit EndedSpy(PlayerWindow& window) {
        QObject::connect(&window, &PlayerWindow::ended,
                         [this](int code) { codes.push_back(code); });
    }
    std::vector<int> codes;
};

// Sends a left-button press or release 2 pixels in from the left at half height. A press carries
// the left button in its button state, a release carries none.
void sendMouse(QWidget* widget, QEvent::Type type) {
    const QPointF at(2, widget->height() / 2);
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Polls done while processing events in slices of up to 10 ms, so the worker's queued updates
// reach the window. It gives up after 20 s and returns false, which callers turn into an ASSERT
// failure instead of a hang.
bool waitUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 20'000) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

class PlayerWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto frames = testing_support::movingSquareFrames(kW, kH, kFrames);
        for (auto& frame : frames) frame.delay_ms = 1'000'000;
        // Because the last frame waits 0, resuming at frame 6 runs the recording out at once.
        frames.back().delay_ms = 0;
        made = testing_support::recordFrames(kW, kH, frames, 6'000);
        // The recording comes after the fake player's bytes in the file. The damaged-file test
        // relies on that when it flips a byte past the player.
        file_bytes = testing_support::assemble(made, testing_support::fakePlayer());
        path = writeFile("录象.exe", file_bytes);
        // Parsed from the same bytes, so expectedFrame can rebuild any frame independently of the
        // window.
        recording = fmt::openRecording(file_bytes).recording;
    }

    QString writeFile(const QString& name, const Bytes& bytes) {
        const QString file_path = dir.filePath(name);
        QFile file(file_path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        return file_path;
    }

    QImage expectedFrame(int k) const {
        // The dereference assumes frame k exists. Here k runs from 1 to kFrames.
        const Bytes canvas = *fmt::rebuildScreen(recording, k);
        return player::frameImage(canvas.data(), recording.screen);
    }

    // Waits until frame k is on the panel.
    bool shows(PlayerWindow& window, int k) {
        // Keeps events flowing until the worker has put frame k on the panel.
        return waitUntil([&] { return window.currentFrame() == k; });
    }

    struct Buttons {
        bool pause, play, fast, previous, next, go;
        bool operator==(const Buttons&) const = default;
    };
    static Buttons buttons(PlayerWindow& w) {
        auto* p = w.panel();
        return {p->pause_button->isEnabled(), p->play_button->isEnabled(),
                p->fast_button->isEnabled(),  p->previous_button->isEnabled(),
                p->next_button->isEnabled(),  p->go_button->isEnabled()};
    }
    // Playing enables only pause and fast. Paused enables play, previous, next and go, and
    // disables pause and fast.
    static constexpr Buttons kPlaying{true, false, true, false, false, false};
    static constexpr Buttons kPaused{false, true, false, true, true, true};

    QTemporaryDir dir;
    testing_support::MadeRecording made;
    Bytes file_bytes;
    QString path;
    fmt::Recording recording;
    testing_support::ScriptedDialogs dialogs;
};

TEST_F(PlayerWindowTest, LoadsShowsTheFirstFrameAndItsTexts) {
    PlayerWindow window;
    ASSERT_TRUE(window.LoadRecording(path));
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    // Numbering starts at 1, so the first frame shown is frame 1.
    ASSERT_TRUE(shows(window, 1));

    EXPECT_EQ(window.frameView()->size(), QSize(kW, kH));
    EXPECT_EQ(window.frameView()->frame(), expectedFrame(1));
    // What 画板1 shows: the frame, with the recorded pointer's arrow at (0, 0) over it.
    const QImage shown = window.frameView()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(1, 5), QColor(Qt::white));
    EXPECT_EQ(shown.pixelColor(0, 5), QColor(Qt::black));
    EXPECT_EQ(shown.pixel(30, 30), expectedFrame(1).pixel(30, 30));
    EXPECT_EQ(window.panel()->file_name->text(), QStringLiteral("文件名：录象.exe"));
    EXPECT_EQ(window.panel()->frame_edit->text(), QStringLiteral("1"));
    // The slider runs up to the frame count, 6, and starts at 1.
    EXPECT_EQ(window.panel()->slider->maximum(), kFrames);
    EXPECT_EQ(window.panel()->slider->value(), 1);
    EXPECT_EQ(window.statusStrip()->partText(0), QStringLiteral("帧：1/6"));
    EXPECT_EQ(window.statusStrip()->partText(1), QStringLiteral("播放倍率：1X"));
    EXPECT_EQ(window.statusStrip()->partText(2),
              QStringLiteral("创建时间：2025年12月9日12时0分0秒"));
    // Loading starts playback.
    EXPECT_EQ(buttons(window), kPlaying);
    EXPECT_TRUE(window.playing());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(PlayerWindowTest, PanelDocksAtTheBottomRightAndTheFramesAreCentred) {
    PlayerWindow window;
    ASSERT_TRUE(window.LoadRecording(path));
    window.setWindowState(Qt::WindowNoState);
    window.resize(1000, 701);
    QApplication::processEvents();
    // For a 1000x701 window, the 350x150 panel sits 20 from the right and 40 from the bottom, at
    // (630, 511).
    EXPECT_EQ(window.panel()->geometry(), QRect(1000 - 350 - 20, 701 - 150 - 40, 350, 150));
    // The status strip is 3 px in from the panel's left edge (633), with its top 23 above the
    // panel's bottom (511 + 150 - 23 = 638), and it is 344x20.
    EXPECT_EQ(window.statusStrip()->geometry(), QRect(633, 511 + 150 - 23, 344, 20));
    // Across, 1000/2 - 48/2 = 476. Down, 701/2 = 350.5 minus 18 gives 332.5, which is cut to 332.
    EXPECT_EQ(window.frameView()->pos(), QPoint(500 - 24, 350 - 18));  // trunc(350.5 - 18)
}

TEST_F(PlayerWindowTest, DraggingTheTitleStripMovesThePanelAndTheStatusStripFollowsOnRelease) {
    PlayerWindow window;
    ASSERT_TRUE(window.LoadRecording(path));
    QWidget* strip = window.panel()->title_strip;
    const QPoint panel_before = window.panel()->pos();
    const QPoint status_before = window.statusStrip()->pos();
    // Move events carry no changing button but hold the left button in their state, as a drag
    // does.
    auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(strip->mapFromGlobal(global)), QPointF(global), button,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(strip, &event);
    };
    const QPoint start = strip->mapToGlobal(QPoint(30, 10));
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    send(QEvent::MouseMove, start + QPoint(-200, -100), Qt::LeftButton);
    // The panel follows the pointer's offset while the move is still going on.
    EXPECT_EQ(window.panel()->pos(), panel_before + QPoint(-200, -100));
    EXPECT_EQ(window.statusStrip()->pos(), status_before);  // not yet
    send(QEvent::MouseButtonRelease, start + QPoint(-200, -100), Qt::NoButton);
    // On release the status strip catches up by the same offset.
    EXPECT_EQ(window.statusStrip()->pos(), status_before + QPoint(-200, -100));
}

TEST_F(PlayerWindowTest, TypedFramesSeekWhilePausedAndShowWhatPlayingShows) {
    PlayerWindow window;
    ASSERT_TRUE(window.LoadRecording(path));
    ASSERT_TRUE(shows(window, 1));
    window.PausePlayback();
    EXPECT_EQ(buttons(window), kPaused);
    EXPECT_FALSE(window.playing());

    window.panel()->frame_edit->setText(QStringLiteral("4"));
    window.GoToTypedFrame();
    // The buttons show the playing set until frame 4 is reached, and then the paused set again.
    EXPECT_EQ(buttons(window), kPlaying);  // during the replay
    ASSERT_TRUE(shows(window, 4));
    EXPECT_EQ(window.frameView()->frame(), expectedFrame(4));
    // The recorded pointer position of frame 4 as the fixture made it.
    EXPECT_EQ(window.frameView()->cursorPosition(), QPoint(9, 6));
    EXPECT_EQ(window.statusStrip()->partText(0), QStringLiteral("帧：4/6"));
    EXPECT_EQ(window.panel()->slider->value(), 4);
    EXPECT_EQ(window.panel()->frame_edit->text(), QStringLiteral("4"));
    EXPECT_EQ(buttons(window), kPaused);
    EXPECT_FALSE(window.playing());

    // From 4, stepping forward reaches 5, stepping back returns to 4, and further steps back reach
    // 1.
    window.StepForward();
    ASSERT_TRUE(shows(window, 5));
    EXPECT_EQ(window.frameView()->frame(), expectedFrame(5));
    window.StepBack();
    ASSERT_TRUE(shows(window, 4));
    EXPECT_EQ(window.frameView()->frame(), expectedFrame(4));
    for (int k : {3, 2, 1}) {
        window.StepBack();
        ASSERT_TRUE(shows(window, k));
    }
    EXPECT_EQ(window.frameView()->frame(), expectedFrame(1));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(PlayerWindowTest, RefusedFrameNumbersSayWhyAndChangeNothing) {
    PlayerWindow window;
    ASSERT_TRUE(window.LoadRecording(path));
    ASSERT_TRUE(shows(window, 1));
    window.PausePlayback();

    struct Row {
        const char* typed;
        void (PlayerWindow::*handler)();
        const char* message;
        const char* box_after;
    };
    // Stepping back from 1 and an empty box both give 请选择当前帧！, and -3 is refused as negative. 7 is
    // past the six frames, and stepping forward from 6 asks for frame 7 and gets the same refusal.
    // Only the step-back row keeps the box text.
    const Row rows[] = {
        {"1", &PlayerWindow::StepBack, "请选择当前帧！", "1"},
        {"", &PlayerWindow::GoToTypedFrame, "请选择当前帧！", ""},
        {"-3", &PlayerWindow::GoToTypedFrame, "当前帧不能为负！", ""},
        {"7", &PlayerWindow::GoToTypedFrame, "选择当前帧错误！", ""},
        {"6", &PlayerWindow::StepForward, "选择当前帧错误！", ""},
    };
    for (const Row& row : rows) {
        dialogs.messages.clear();
        window.panel()->frame_edit->setText(QString::fromUtf8(row.typed));
        (window.*row.handler)();
        ASSERT_EQ(dialogs.messages.size(), 1u) << row.typed;
        EXPECT_EQ(dialogs.messages[0].text, QString::fromUtf8(row.message));
        EXPECT_EQ(dialogs.messages[0].flags, 0);
        EXPECT_EQ(window.panel()->frame_edit->text(), QString::fromUtf8(row.box_after));
        EXPECT_EQ(buttons(window), kPaused) << row.typed;
    }
    // Processing events afterwards shows that no seek was queued, because frame 1 is still on
    // show.
    QApplication::processEvents();
    EXPECT_EQ(window.currentFrame(), 1);
    EXPECT_EQ(window.frameView()->frame(), expectedFrame(1));
}

TEST_F(PlayerWindowTest, SliderPressStopsAndReleaseSeeksToItsPosition) {
    PlayerWindow window;
    ASSERT_TRUE(window.LoadRecording(path));
    ASSERT_TRUE(shows(window, 1));
    QSlider* slider = window.panel()->slider;

    // While playing, a press asks the worker to end and enables 定位.
    sendMouse(slider, QEvent::MouseButtonPress);
    // A press while playing asks the worker to stop and enables the go button.
    EXPECT_TRUE(window.panel()->go_button->isEnabled());
    EXPECT_TRUE(window.control().stopRequested());
    slider->setValue(3);
    sendMouse(slider, QEvent::MouseButtonRelease);
    slider->setValue(3);  // wherever the press moved it, the position at release counts
    ASSERT_TRUE(shows(window, 3));
    EXPECT_EQ(window.frameView()->frame(), expectedFrame(3));
    // A seek from the slider leaves playback paused.
    EXPECT_EQ(buttons(window), kPaused);

    // Released at the maximum: the last frame, paused; play lets the recording run out.
    sendMouse(slider, QEvent::MouseButtonPress);
    slider->setValue(slider->maximum());
    // Here the seek is called directly, without a release event.
    window.SeekToSliderPosition();
    ASSERT_TRUE(shows(window, kFrames));
    EXPECT_EQ(window.frameView()->frame(), expectedFrame(kFrames));
    EXPECT_EQ(buttons(window), kPaused);

    // The spy is attached just before resuming, so only the end of the run is counted.
    EndedSpy ended(window);
    // From frame 6, whose wait is 0, playback ends at once. That gives code 0, 播放完毕 with the
    // information icon, and a stopped worker.
    window.ResumePlayback();
    ASSERT_TRUE(waitUntil([&] { return !ended.codes.empty(); }));
    EXPECT_EQ(ended.codes, std::vector<int>{0});
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("播放完毕"));
    EXPECT_EQ(dialogs.messages[0].flags, platform::kMbIconInformation);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("信息"));
    EXPECT_FALSE(window.workerRunning());
}

TEST_F(PlayerWindowTest, SpeedTakesEffectAtTheNextShownFrame) {
    PlayerWindow window;
    ASSERT_TRUE(window.LoadRecording(path));
    ASSERT_TRUE(shows(window, 1));
    // Changing the speed while playing leaves the status at 1X until another frame is shown. The
    // step to frame 2 brings 2X.
    window.CycleSpeed();
    EXPECT_EQ(window.statusStrip()->partText(1), QStringLiteral("播放倍率：1X"));
    window.PausePlayback();
    window.StepForward();
    ASSERT_TRUE(shows(window, 2));
    EXPECT_EQ(window.statusStrip()->partText(1), QStringLiteral("播放倍率：2X"));
}

TEST_F(PlayerWindowTest, CloseButtonEndsThePlayerWhetherPlayingOrPaused) {
    for (bool paused : {false, true}) {
        PlayerWindow window;
        EndedSpy ended(window);
        ASSERT_TRUE(window.LoadRecording(path));
        ASSERT_TRUE(shows(window, 1));
        if (paused) window.PausePlayback();
        // The panel's close button ends with code 0 and stops the worker, whether the window is
        // playing or paused.
        window.panel()->close_button->click();
        EXPECT_EQ(ended.codes, std::vector<int>{0});
        EXPECT_FALSE(window.workerRunning());
    }
}

TEST_F(PlayerWindowTest, ForeignAndDamagedFilesAreRefused) {
    Bytes damaged = file_bytes;
    // Flips one bit 20 bytes into the recording, past the player bytes.
    damaged[testing_support::fakePlayer().size() + 20] ^= 0x08;
    struct Row {
        QString file;
        const char* message;
    };
    // The player with no recording and a missing path share one message, while the flipped bit
    // gets the damaged-file message.
    const Row rows[] = {
        {writeFile("player-alone", testing_support::fakePlayer()), "错误的文件!"},
        {dir.filePath("missing.exe"), "错误的文件!"},
        {writeFile("damaged.exe", damaged), "录象文件已损坏!"},
    };
    for (const Row& row : rows) {
        dialogs.messages.clear();
        PlayerWindow window;
        EndedSpy ended(window);
        EXPECT_FALSE(window.LoadRecording(row.file));
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, QString::fromUtf8(row.message));
        EXPECT_EQ(dialogs.messages[0].flags, platform::kMbIconStop);
        EXPECT_FALSE(window.isVisible());
        EXPECT_FALSE(window.workerRunning());
        // A refused load emits ended with 1, leaves the window hidden and starts no worker.
        EXPECT_EQ(ended.codes, std::vector<int>{1});
    }
}

TEST_F(PlayerWindowTest, RecordingWithoutFramesEndsWithTheFinishedMessage) {
    // A recording with no frames still loads with a frame count of 0, and its playback ends by
    // itself with 播放完毕.
    const auto empty = testing_support::recordFrames(kW, kH, {});
    const QString empty_path =
        writeFile("empty.exe", testing_support::assemble(empty, testing_support::fakePlayer()));
    PlayerWindow window;
    EndedSpy ended(window);
    ASSERT_TRUE(window.LoadRecording(empty_path));
    EXPECT_EQ(window.frameCount(), 0);
    ASSERT_TRUE(waitUntil([&] { return !ended.codes.empty(); }));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("播放完毕"));
}

}  // namespace
