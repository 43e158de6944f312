// Starting, stopping and playing recordings from the main window, offscreen, with scripted
// dialogs, the fake hot keys and a scripted fake screen.
#include "recording/recorder_control.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include "shell/main_toolbar.h"
#include "shell/main_window.h"
#include "recording/embedded/embedded_player.h"
#include "recording/format/records.h"
#include "support/fake_services.h"
#include "support/full_disk.h"
#include "support/recording_files.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_recording.h"
#include "support/test_folders.h"

namespace {

using testing_support::AtTheEnd;
using testing_support::Shot;

class RecorderControlTest : public ::testing::Test {
  protected:
    RecorderControlTest() {
        window.show();
        QApplication::processEvents();
    }

    QString recordingsFolder() const { return folder.filePath(QStringLiteral("录象文件")); }
    QString recordingPath(const char* name) const {
        return recordingsFolder() + QLatin1Char('/') + QString::fromUtf8(name);
    }
    // The screen the recording sees: these shots, then the last one until the stop.
    void scriptScreen(std::vector<Shot> shots, AtTheEnd at_the_end = AtTheEnd::kWaitForStop) {
        pacing = std::make_unique<testing_support::ScriptedPacing>(
            services.screen, std::move(shots), 40, at_the_end);
        control->recorder().setPacing(pacing.get());
    }
    static Shot shot(std::uint32_t colour, QPoint pointer = {1, 1}) {
        return {testing_support::paintedPicture(
                    64, 48, [colour](int x, int) { return x < 32 ? colour : 0x336699u; }),
                pointer};
    }
    void startRecordingInto(const char* name) {
        dialogs.file_answers.push_back(recordingPath(name));
        window.operations().StartRecording();
    }
    QTimer& timer() { return *window.indicatorTimer(); }
    // Lets 时钟1 tick once, as it does every 500 ms while a recording runs.
    void tick() {
        bool ticked = false;
        QEventLoop loop;
        QObject::connect(&timer(), &QTimer::timeout, &loop, [&] {
            ticked = true;
            loop.quit();
        });
        QTimer::singleShot(10'000, &loop, &QEventLoop::quit);  // against a hang only
        loop.exec();
        ASSERT_TRUE(ticked);
    }
    bool iconShown() { return !window.windowIcon().isNull(); }

    testing_support::ProgramFolder folder;
    testing_support::FakeServices services;
    testing_support::ScriptedDialogs dialogs;
    std::unique_ptr<testing_support::ScriptedPacing> pacing;
    shell::MainWindow window;
    recording::RecorderControl* control = recording::attachRecorder(window);
};

TEST_F(RecorderControlTest, CancellingTheSaveDialogStartsNothing) {
    QDir(recordingsFolder()).removeRecursively();
    dialogs.file_answers.push_back(std::nullopt);
    window.OnMainToolbarClick(0);  // 开始录象

    ASSERT_EQ(dialogs.file_requests.size(), 1u);
    const platform::FileDialogRequest& request = dialogs.file_requests[0];
    EXPECT_EQ(request.kind, platform::FileDialogRequest::Kind::Save);
    EXPECT_EQ(request.title, QStringLiteral("请输入文件名"));
    EXPECT_EQ(request.file_name, QStringLiteral("未命名"));
    EXPECT_EQ(request.filter, QStringLiteral("录像文件(*.exe)|*.exe"));
    EXPECT_EQ(request.default_extension, QStringLiteral("exe"));
    EXPECT_EQ(request.initial_folder, recordingsFolder());
    EXPECT_TRUE(QFileInfo(recordingsFolder()).isDir());  // made again before the dialog

    EXPECT_FALSE(window.isMinimized());
    EXPECT_FALSE(timer().isActive());
    EXPECT_EQ(control->RecordingActive(), 0);
    EXPECT_FALSE(control->recorder().isWorkerRunning());
    EXPECT_TRUE(QDir(recordingsFolder()).isEmpty(QDir::Files | QDir::Hidden));
}

TEST_F(RecorderControlTest, BetweenBlinksAndAfterTheStopTheWindowShowsTheProgramsIcon) {
    struct ProgramIcon {
        ProgramIcon() { QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/qinghe.png"))); }
        ~ProgramIcon() { QApplication::setWindowIcon(QIcon()); }
    } program_icon;
    const qint64 program_icon_key = QApplication::windowIcon().cacheKey();
    scriptScreen({shot(0xFF0000)});
    startRecordingInto("b.exe");
    tick();
    EXPECT_NE(window.windowIcon().cacheKey(), program_icon_key);  // the recording icon
    tick();
    EXPECT_EQ(window.windowIcon().cacheKey(), program_icon_key);
    tick();
    ASSERT_TRUE(services.hot_keys.press(platform::kVkF5));
    EXPECT_EQ(window.windowIcon().cacheKey(), program_icon_key);
    ASSERT_TRUE(testing_support::waitForRecordingEnd(control->recorder()).has_value());
}

TEST_F(RecorderControlTest, ARecordingMinimisesBlinksAndEndsWithF5IntoAWholeFile) {
    scriptScreen({shot(0xFF0000), shot(0x00FF00, {5, 6})});
    // The stop key is held only while a recording runs.
    EXPECT_FALSE(services.hot_keys.isRegistered(platform::kVkF5));
    startRecordingInto("a.exe");
    EXPECT_TRUE(services.hot_keys.isRegistered(platform::kVkF5));
    EXPECT_TRUE(window.isMinimized());
    EXPECT_TRUE(timer().isActive());
    EXPECT_EQ(timer().interval(), 500);
    EXPECT_EQ(control->RecordingActive(), 1);
    EXPECT_FALSE(iconShown());
    EXPECT_EQ(services.screen.hiddenWaits(),
              std::vector<platform::WindowHandle>{window.nativeHandle()});

    // Each tick of 时钟1 turns the icon on or off.
    tick();
    EXPECT_TRUE(iconShown());
    const QImage icon = window.windowIcon().pixmap(16, 16).toImage();
    EXPECT_EQ(icon.size(), QSize(16, 16));
    tick();
    EXPECT_FALSE(iconShown());
    tick();
    EXPECT_TRUE(iconShown());

    ASSERT_TRUE(services.hot_keys.press(platform::kVkF5));
    EXPECT_EQ(control->RecordingActive(), 0);
    EXPECT_FALSE(timer().isActive());
    EXPECT_FALSE(iconShown());          // also when it was shown at the stop
    EXPECT_TRUE(window.isMinimized());  // F5 leaves the window where it is
    EXPECT_FALSE(services.hot_keys.isRegistered(platform::kVkF5));

    const auto ended = testing_support::waitForRecordingEnd(control->recorder());
    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ(ended->outcome, recording::RecordingOutcome::kFinished);
    const auto rebuilt =
        testing_support::lastRecordedScreen(testing_support::readWholeFile(recordingPath("a.exe")));
    ASSERT_TRUE(rebuilt.has_value());
    EXPECT_TRUE(*rebuilt == testing_support::snapshotOf(shot(0x00FF00).picture));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(RecorderControlTest,
       TheWindowComingBackStopsTheRecordingButAMinimisedWindowsActivationDoesNot) {
    // Without a recording neither F5 nor an activation changes anything.
    services.hot_keys.press(platform::kVkF5);
    window.OnMainWindowActivated();
    EXPECT_EQ(control->RecordingActive(), 0);

    scriptScreen({shot(0x123456)});
    startRecordingInto("b.exe");
    // The closed save dialog's activation arrives after the window has been minimised.
    window.OnMainWindowActivated();
    EXPECT_EQ(control->RecordingActive(), 1);

    // Restored by the window manager so soon that Qt still counts the window minimised: the
    // window manager's word decides, and Qt's state follows it.
    tick();
    ASSERT_TRUE(window.isMinimized());
    services.screen.setWindowShownNormally(true);
    window.OnMainWindowActivated();
    EXPECT_EQ(control->RecordingActive(), 0);
    EXPECT_FALSE(window.isMinimized());
    EXPECT_FALSE(timer().isActive());
    EXPECT_FALSE(iconShown());
    ASSERT_TRUE(testing_support::waitForRecordingEnd(control->recorder()).has_value());
    EXPECT_TRUE(testing_support::lastRecordedScreen(
        testing_support::readWholeFile(recordingPath("b.exe"))));
}

TEST_F(RecorderControlTest, ExitingWhileRecordingFinishesTheFileFirst) {
    struct Way {
        const char* name;
        std::function<void(shell::MainWindow&)> leave;
    };
    const Way ways[] = {{"close button", [](shell::MainWindow& w) { w.close(); }},
                        {"ExitProgram", [](shell::MainWindow& w) {
                             w.ExitProgram();
                             // It ended the application's loop; the next tests need one again.
                             QTimer::singleShot(0, qApp, &QCoreApplication::quit);
                             QCoreApplication::exec();
                         }}};
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        testing_support::ScriptedDialogs own_dialogs;
        testing_support::ScriptedPacing hold(services.screen, {shot(0xABCDEF, {7, 7})}, 40,
                                             AtTheEnd::kWaitForStop);
        shell::MainWindow leaving;
        recording::RecorderControl* own = recording::attachRecorder(leaving);
        own->recorder().setPacing(&hold);
        const QString path = recordingPath(way.name) + QStringLiteral(".exe");
        own_dialogs.file_answers.push_back(path);
        leaving.operations().StartRecording();
        ASSERT_EQ(own->RecordingActive(), 1);

        way.leave(leaving);
        // Back from the way out: the worker is gone and its file is complete.
        EXPECT_FALSE(own->recorder().isWorkerRunning());
        EXPECT_EQ(own->RecordingActive(), 0);
        EXPECT_TRUE(testing_support::lastRecordedScreen(testing_support::readWholeFile(path)));
    }
}

TEST_F(RecorderControlTest, ANewRecordingWaitsForThePreviousFileToBeFinished) {
    scriptScreen({shot(0x111111)});
    startRecordingInto("first.exe");
    services.hot_keys.press(platform::kVkF5);
    // The first worker is still finishing: its end has not reached this thread yet.
    ASSERT_TRUE(control->recorder().isWorkerRunning());

    window.showNormal();
    scriptScreen({shot(0x222222)});
    startRecordingInto("second.exe");
    EXPECT_EQ(control->RecordingActive(), 1);
    EXPECT_TRUE(testing_support::lastRecordedScreen(
        testing_support::readWholeFile(recordingPath("first.exe"))));

    services.hot_keys.press(platform::kVkF5);
    ASSERT_TRUE(testing_support::waitForRecordingEnd(control->recorder()).has_value());
    EXPECT_TRUE(testing_support::lastRecordedScreen(
        testing_support::readWholeFile(recordingPath("second.exe"))));
}

TEST_F(RecorderControlTest, TheScreensStreamIsOpenExactlyWhileARecordingNeedsIt) {
    // Where the screen comes from a stream (a Wayland screencast) that cannot be opened: the
    // user learns why, and nothing starts or is saved.
    services.screen.setRecordingStreamFailure(QStringLiteral("Start: cancelled"));
    scriptScreen({shot(0x665544)});
    startRecordingInto("never.exe");
    EXPECT_EQ(control->RecordingActive(), 0);
    EXPECT_FALSE(window.isMinimized());
    EXPECT_FALSE(timer().isActive());
    EXPECT_FALSE(control->recorder().isWorkerRunning());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].flags, platform::kMbIconStop);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("Start: cancelled")));
    EXPECT_TRUE(QDir(recordingsFolder()).isEmpty(QDir::Files | QDir::Hidden));

    // Opened before the worker's first grab, closed once the file is complete.
    services.screen.setRecordingStreamFailure({});
    scriptScreen({shot(0x445566)});
    startRecordingInto("streamed.exe");
    ASSERT_EQ(control->RecordingActive(), 1);
    EXPECT_TRUE(services.screen.recordingStreamOpen());
    services.hot_keys.press(platform::kVkF5);
    ASSERT_TRUE(testing_support::waitForRecordingEnd(control->recorder()).has_value());
    EXPECT_FALSE(services.screen.recordingStreamOpen());
    EXPECT_TRUE(testing_support::lastRecordedScreen(
        testing_support::readWholeFile(recordingPath("streamed.exe"))));

    // The desktop stops sharing during a recording: the recording ends by itself with a
    // complete file, and the user learns why.
    window.showNormal();
    scriptScreen({shot(0x887766)});
    startRecordingInto("shared until stopped.exe");
    ASSERT_EQ(control->RecordingActive(), 1);
    services.screen.endRecordingStream();
    const auto ended = testing_support::waitForRecordingEnd(control->recorder());
    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ(ended->outcome, recording::RecordingOutcome::kScreenStreamEnded);
    EXPECT_EQ(control->RecordingActive(), 0);
    EXPECT_FALSE(timer().isActive());
    EXPECT_FALSE(services.screen.recordingStreamOpen());
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].flags, platform::kMbIconInformation);
    EXPECT_TRUE(dialogs.messages[1].text.contains(QStringLiteral("shared until stopped.exe")));
    EXPECT_TRUE(testing_support::lastRecordedScreen(
        testing_support::readWholeFile(recordingPath("shared until stopped.exe"))));

    // A file that cannot be created closes the stream it had opened.
    window.showNormal();
    dialogs.file_answers.push_back(folder.filePath(QStringLiteral("no such folder/y.exe")));
    window.operations().StartRecording();
    EXPECT_EQ(control->RecordingActive(), 0);
    EXPECT_FALSE(services.screen.recordingStreamOpen());
}

TEST_F(RecorderControlTest, RecordingsThatCannotStartOrGoOnAreExplained) {
    // A file that cannot be created: the window comes back and nothing runs.
    scriptScreen({shot(0x444444)});
    dialogs.file_answers.push_back(folder.filePath(QStringLiteral("no such folder/x.exe")));
    window.operations().StartRecording();
    EXPECT_EQ(control->RecordingActive(), 0);
    EXPECT_FALSE(window.isMinimized());
    EXPECT_FALSE(timer().isActive());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].flags, platform::kMbIconStop);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("no such folder/x.exe")));
    EXPECT_FALSE(services.hot_keys.isRegistered(platform::kVkF5));  // given back

    // A screen that changes size ends the recording with a complete file, and says so.
    const Shot small = shot(0x555555);
    const Shot larger = {
        testing_support::paintedPicture(80, 60, [](int, int) { return 0x777777u; }), {1, 1}};
    scriptScreen({small, larger});
    startRecordingInto("resized.exe");
    ASSERT_EQ(control->RecordingActive(), 1);
    const auto ended = testing_support::waitForRecordingEnd(control->recorder());
    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ(ended->outcome, recording::RecordingOutcome::kScreenSizeChanged);
    EXPECT_EQ(control->RecordingActive(), 0);
    EXPECT_FALSE(services.hot_keys.isRegistered(platform::kVkF5));
    EXPECT_FALSE(timer().isActive());
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].flags, platform::kMbIconInformation);
    const auto rebuilt = testing_support::lastRecordedScreen(
        testing_support::readWholeFile(recordingPath("resized.exe")));
    ASSERT_TRUE(rebuilt.has_value());
    EXPECT_TRUE(*rebuilt == testing_support::snapshotOf(small.picture));

    // A screen too wide for the file's 16-bit fields is refused before any dialog.
    services.screen.setScreen(QImage(10'923, 2, QImage::Format_RGB32));
    const std::size_t requests = dialogs.file_requests.size();
    window.operations().StartRecording();
    EXPECT_EQ(dialogs.file_requests.size(), requests);
    ASSERT_EQ(dialogs.messages.size(), 3u);
    EXPECT_EQ(dialogs.messages[2].flags, platform::kMbIconStop);
    EXPECT_EQ(control->RecordingActive(), 0);
}

// A disk that fills up during the recording: the recording stops, what was written whole is
// kept, and the message says why and where it is.
TEST_F(RecorderControlTest, AFullDiskStopsTheRecordingAndSaysWhereWhatWasRecordedIs) {
    std::vector<Shot> noise;
    // Blocks that do not compress, however they are filtered: a hash mixed enough that no
    // pixel follows from its neighbours.
    const auto noisy = [](std::uint32_t x, std::uint32_t y, std::uint32_t i) {
        std::uint32_t h = x * 7919u + y * 104729u + i * 31u;
        h ^= h >> 15;
        h *= 2654435761u;
        h ^= h >> 13;
        h *= 0x85EBCA6Bu;
        h ^= h >> 16;
        return h >> 8;
    };
    for (std::uint32_t i = 0; i < 12; ++i)
        noise.push_back({testing_support::paintedPicture(64, 48,
                                                         [i, noisy](int x, int y) {
                                                             return noisy(
                                                                 static_cast<std::uint32_t>(x),
                                                                 static_cast<std::uint32_t>(y), i);
                                                         }),
                         QPoint(static_cast<int>(i), 1)});
    services.screen.setScreen(noise.front().picture);
    scriptScreen(noise);
    // One record to a block; the disk holds the player and about three of them.
    control->recorder().setFrameBufferBytes(recording::format::largestRecordSize(64, 48) + 10);
    std::optional<recording::RecordingResult> ended;
    {
        const testing_support::FileSizeLimit full_disk(recording::embeddedPlayer().size() + 30'000);
        startRecordingInto("cut.exe");
        ASSERT_EQ(control->RecordingActive(), 1);
        ended = testing_support::waitForRecordingEnd(control->recorder());
    }
    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ(ended->outcome, recording::RecordingOutcome::kCutShort);
    EXPECT_EQ(control->RecordingActive(), 0);
    EXPECT_FALSE(timer().isActive());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].flags, platform::kMbIconStop);
    EXPECT_TRUE(dialogs.messages[0].text.contains(recordingPath("cut.exe")))
        << dialogs.messages[0].text.toStdString();
    const auto rebuilt = testing_support::lastRecordedScreen(
        testing_support::readWholeFile(recordingPath("cut.exe")));
    ASSERT_TRUE(rebuilt.has_value());
    EXPECT_TRUE(*rebuilt == testing_support::snapshotOf(
                                noise[static_cast<std::size_t>(ended->frame_count) - 1].picture));
}

TEST_F(RecorderControlTest, ARecordingThatCannotTakeItsNameIsKeptAndTheUserToldWhere) {
    // The chosen name is a folder with something in it: no file can replace it.
    ASSERT_TRUE(QDir().mkpath(recordingPath("taken.exe") + QStringLiteral("/inside")));
    scriptScreen({shot(0x444444)});
    startRecordingInto("taken.exe");
    ASSERT_EQ(control->RecordingActive(), 1);
    services.hot_keys.press(platform::kVkF5);
    const auto ended = testing_support::waitForRecordingEnd(control->recorder());
    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ(ended->outcome, recording::RecordingOutcome::kFinished);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].flags, platform::kMbIconStop);
    EXPECT_TRUE(dialogs.messages[0].text.contains(recordingPath("taken.exe")));
    EXPECT_TRUE(dialogs.messages[0].text.contains(recordingPath("taken(1).exe")));
    EXPECT_TRUE(testing_support::lastRecordedScreen(
        testing_support::readWholeFile(recordingPath("taken(1).exe"))));
}

TEST_F(RecorderControlTest, PlayingARecordingChoosesInTheRecordingsFolder) {
    // The menu item makes the folder again; the toolbar's button only points the dialog at it.
    QDir(recordingsFolder()).removeRecursively();
    dialogs.file_answers.push_back(std::nullopt);
    window.OnMainToolbarClick(1);
    EXPECT_FALSE(QFileInfo::exists(recordingsFolder()));
    dialogs.file_answers.push_back(std::nullopt);
    window.operations().PlayRecording();
    EXPECT_TRUE(QFileInfo(recordingsFolder()).isDir());
    ASSERT_EQ(dialogs.file_requests.size(), 2u);
    for (const platform::FileDialogRequest& request : dialogs.file_requests) {
        EXPECT_EQ(request.kind, platform::FileDialogRequest::Kind::Open);
        EXPECT_TRUE(request.title.isEmpty());
        EXPECT_TRUE(request.file_name.isEmpty());
        EXPECT_EQ(request.filter, QStringLiteral("录象文件(*.exe)|*.exe"));
        EXPECT_EQ(request.default_extension, QStringLiteral("exe"));
        EXPECT_EQ(request.initial_folder, recordingsFolder());
    }
    EXPECT_TRUE(dialogs.messages.empty());

    // A chosen file, whatever it holds, goes to the carried player: end to end in
    // test_player, where a script chosen here never runs.

    // One that cannot be started is explained.
    dialogs.file_answers.push_back(recordingPath("gone.exe"));
    window.operations().PlayRecording();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].flags, platform::kMbIconStop);
}

}  // namespace
