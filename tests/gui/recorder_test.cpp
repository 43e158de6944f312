// The recorder's worker thread seen from the GUI thread: stop requests wake the worker at
// once, the busy note comes and goes by queued calls, one worker at a time, and nothing
// recorded is lost when the recorder goes away.
#include "recording/recorder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <chrono>
#include <future>
#include <memory>

#include "recording/format/records.h"
#include "recording/recording_busy_note.h"
#include "support/recording_files.h"
#include "support/scripted_recording.h"

namespace {

using recording::LaunchRefusal;
using recording::RecordingOutcome;
using testing_support::AtTheEnd;
using testing_support::Shot;

// Counts the busy notes shown, wherever they come from.
class BusyNoteWatcher : public QObject {
  public:
    BusyNoteWatcher() { qApp->installEventFilter(this); }
    ~BusyNoteWatcher() override { qApp->removeEventFilter(this); }
    int shown = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<recording::RecordingBusyNote*>(watched))
            ++shown;
        return false;
    }
};

class RecorderTest : public ::testing::Test {
  protected:
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    static QImage picture(int w, int h, std::uint32_t seed) {
        return testing_support::paintedPicture(w, h, [seed](int x, int y) {
            return static_cast<std::uint32_t>(x * 40503u + y * 2654435761u + seed) >> 8;
        });
    }
    void prepare(std::vector<Shot> shots, AtTheEnd at_the_end) {
        pacing = std::make_unique<testing_support::ScriptedPacing>(screen, std::move(shots), 40,
                                                                   at_the_end);
        recorder.setScreenSource(&screen);
        recorder.setPacing(pacing.get());
    }

    QTemporaryDir dir;
    platform::FakeScreenSource screen;
    std::unique_ptr<testing_support::ScriptedPacing> pacing;
    recording::Recorder recorder;
    BusyNoteWatcher notes;
};

TEST_F(RecorderTest, AStopWakesTheWaitingWorkerWhichFinishesItsFileBehindTheBusyNote) {
    const QImage last = picture(64, 48, 2);
    // The last pass's wait would last an hour: only the stop ends it.
    prepare({{picture(64, 48, 1), QPoint(1, 1)}, {last, QPoint(2, 2)}}, AtTheEnd::kWaitForStop);
    std::promise<void> both_passes_done;
    pacing->setAfterPass([&](int pass) {
        if (pass == 2) both_passes_done.set_value();
    });
    ASSERT_EQ(recorder.LaunchRecorder(path("a.exe")), std::nullopt);
    EXPECT_TRUE(recorder.isWorkerRunning());
    // The worker now waits for the stop.
    ASSERT_EQ(both_passes_done.get_future().wait_for(std::chrono::seconds(10)),
              std::future_status::ready);

    recorder.RequestRecorderStop();
    const auto ended = testing_support::waitForRecordingEnd(recorder);
    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ(ended->outcome, RecordingOutcome::kFinished);
    EXPECT_FALSE(recorder.isWorkerRunning());
    EXPECT_EQ(notes.shown, 1);
    EXPECT_EQ(recorder.busyNote(), nullptr);  // closed when the file was complete
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    const auto rebuilt =
        testing_support::lastRecordedScreen(testing_support::readWholeFile(path("a.exe")));
    ASSERT_TRUE(rebuilt.has_value());
    EXPECT_TRUE(*rebuilt == testing_support::snapshotOf(last));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(RecorderTest, OnlyOneWorkerRunsAndTheNextRecordingStartsOnceTheFileIsFinished) {
    prepare({{picture(32, 32, 1), QPoint(1, 1)}}, AtTheEnd::kWaitForStop);
    ASSERT_EQ(recorder.LaunchRecorder(path("first.exe")), std::nullopt);
    EXPECT_EQ(recorder.LaunchRecorder(path("second.exe")), LaunchRefusal::kWorkerRunning);

    recorder.RequestRecorderStop();
    // Still there until its end has reached this thread; a launch now is refused as well.
    EXPECT_EQ(recorder.LaunchRecorder(path("second.exe")), LaunchRefusal::kWorkerRunning);
    recorder.finishWorker();  // the exit path and a new start wait here
    EXPECT_FALSE(recorder.isWorkerRunning());
    EXPECT_EQ(notes.shown, 1);
    EXPECT_TRUE(
        testing_support::lastRecordedScreen(testing_support::readWholeFile(path("first.exe"))));

    prepare({{picture(32, 32, 3), QPoint(4, 4)}}, AtTheEnd::kRequestStop);
    ASSERT_EQ(recorder.LaunchRecorder(path("second.exe")), std::nullopt);
    ASSERT_TRUE(testing_support::waitForRecordingEnd(recorder).has_value());
    EXPECT_TRUE(
        testing_support::lastRecordedScreen(testing_support::readWholeFile(path("second.exe"))));
}

TEST_F(RecorderTest, ARecorderThatGoesAwayFinishesTheFileFirst) {
    const QImage last = picture(48, 32, 7);
    {
        // Declared first, so that it outlives the recorder's worker.
        testing_support::ScriptedPacing hold(screen, {{last, QPoint(3, 3)}}, 40,
                                             AtTheEnd::kWaitForStop);
        recording::Recorder short_lived;
        short_lived.setScreenSource(&screen);
        short_lived.setPacing(&hold);
        ASSERT_EQ(short_lived.LaunchRecorder(path("kept.exe")), std::nullopt);
    }
    const auto rebuilt =
        testing_support::lastRecordedScreen(testing_support::readWholeFile(path("kept.exe")));
    ASSERT_TRUE(rebuilt.has_value());
    // Whether or not the pass ran before the stop: a complete file, never a half one.
    EXPECT_TRUE(*rebuilt == testing_support::snapshotOf(last) ||
                *rebuilt == platform::bmp::blankSnapshot(48, 32));
}

TEST_F(RecorderTest, RefusalsStartNothingAndLeaveNoFile) {
    // Rows of 10,923 pixels need span lengths above the 16-bit field's 32,767.
    prepare({{QImage(recording::format::kMaxScreenWidthPx + 1, 1, QImage::Format_RGB32), QPoint()}},
            AtTheEnd::kRequestStop);
    EXPECT_EQ(recorder.LaunchRecorder(path("wide.exe")), LaunchRefusal::kScreenNotRecordable);

    prepare({{picture(8, 8, 1), QPoint()}}, AtTheEnd::kRequestStop);
    recording::RecordingResult result;
    EXPECT_EQ(recorder.LaunchRecorder(path("missing/a.exe"), &result),
              LaunchRefusal::kCannotCreate);
    EXPECT_EQ(result.error_number, ENOENT);
    EXPECT_FALSE(recorder.isWorkerRunning());
    EXPECT_EQ(notes.shown, 0);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// Two instances recording under the same name that did not exist when either began: the
// one that finishes second keeps the first one's recording and takes a free name. A file
// that existed when the recording began is the one the dialog asked about: it is replaced.
TEST_F(RecorderTest, ASecondRecordingUnderTheSameNameReplacesOnlyTheFileTheUserAgreedTo) {
    platform::FakeScreenSource other_screen;
    testing_support::ScriptedPacing other_pacing(other_screen, {{picture(32, 32, 2), QPoint(2, 2)}},
                                                 40, AtTheEnd::kWaitForStop);
    recording::Recorder other;  // the second instance
    other.setScreenSource(&other_screen);
    other.setPacing(&other_pacing);
    prepare({{picture(32, 32, 1), QPoint(1, 1)}}, AtTheEnd::kWaitForStop);

    // Each stops once its one pass is recorded.
    const auto afterItsPass = [](testing_support::ScriptedPacing& pacing) {
        auto done = std::make_shared<std::promise<void>>();
        pacing.setAfterPass([done](int pass) {
            if (pass == 1) done->set_value();
        });
        return done->get_future();
    };
    auto first_pass = afterItsPass(*pacing);
    auto other_pass = afterItsPass(other_pacing);
    ASSERT_EQ(recorder.LaunchRecorder(path("未命名.exe")), std::nullopt);
    ASSERT_EQ(other.LaunchRecorder(path("未命名.exe")), std::nullopt);
    ASSERT_EQ(first_pass.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    ASSERT_EQ(other_pass.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    recorder.RequestRecorderStop();
    const auto first = testing_support::waitForRecordingEnd(recorder);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->path, path("未命名.exe").toStdString());
    other.RequestRecorderStop();
    const auto second = testing_support::waitForRecordingEnd(other);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->outcome, RecordingOutcome::kFinished);
    EXPECT_EQ(second->path, path("未命名(1).exe").toStdString());
    EXPECT_EQ(second->rename_error, EEXIST);
    const auto kept =
        testing_support::lastRecordedScreen(testing_support::readWholeFile(path("未命名.exe")));
    ASSERT_TRUE(kept.has_value());
    EXPECT_TRUE(*kept == testing_support::snapshotOf(picture(32, 32, 1)));

    // Now 未命名.exe exists when the recording begins: the user agreed to replace it.
    testing_support::ScriptedPacing again(screen, {{picture(32, 32, 3), QPoint(3, 3)}}, 40,
                                          AtTheEnd::kWaitForStop);
    recorder.setPacing(&again);
    auto again_pass = afterItsPass(again);
    ASSERT_EQ(recorder.LaunchRecorder(path("未命名.exe")), std::nullopt);
    ASSERT_EQ(again_pass.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    recorder.RequestRecorderStop();
    const auto replaced = testing_support::waitForRecordingEnd(recorder);
    ASSERT_TRUE(replaced.has_value());
    EXPECT_EQ(replaced->path, path("未命名.exe").toStdString());
    EXPECT_EQ(replaced->rename_error, 0);
    const auto now =
        testing_support::lastRecordedScreen(testing_support::readWholeFile(path("未命名.exe")));
    ASSERT_TRUE(now.has_value());
    EXPECT_TRUE(*now == testing_support::snapshotOf(picture(32, 32, 3)));
}

}  // namespace
