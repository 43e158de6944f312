#include "recording/recorder.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/screen_source.h"
#include "platform/services.h"
#include "platform/system_error_text.h"
#include "recording/embedded/embedded_player.h"
#include "recording/format/records.h"
#include "recording/recording_busy_note.h"

namespace recording {

namespace {

// The recorder whose worker runs, for the exit handler.
std::atomic<Recorder*> g_running_recorder{nullptr};

void finishRecordingAtExit() {
    if (Recorder* recorder = g_running_recorder.exchange(nullptr)) recorder->finishAtProcessExit();
}

void forgetRunningRecorder(Recorder* recorder) {
    Recorder* expected = recorder;
    g_running_recorder.compare_exchange_strong(expected, nullptr);
}

}  // namespace

Recorder::Recorder(QObject* parent) : QObject(parent) {}

Recorder::~Recorder() {
    forgetRunningRecorder(this);
    if (!worker_) return;
    // The program is ending: nothing may be lost, so the file is finished before the worker's
    // state goes. No event loop is needed for that; the worker waits for nothing.
    stop_->request();
    if (thread_.joinable()) thread_.join();
    worker_.reset();
    closeBusyNote();
}

std::optional<LaunchRefusal> Recorder::LaunchRecorder(const QString& path,
                                                      RecordingResult* result) {
    return LaunchRecorder(path, result, identityOf(path.toStdString()));
}

std::optional<LaunchRefusal> Recorder::LaunchRecorder(const QString& path, RecordingResult* result,
                                                      std::optional<FileIdentity> agreed) {
    RecordingResult ignored;
    RecordingResult& out = result ? *result : ignored;
    out = RecordingResult{};
    out.path = path.toStdString();
    out.chosen_path = out.path;
    if (worker_) return LaunchRefusal::kWorkerRunning;

    platform::ScreenSource* screen = screen_ ? screen_ : platform::services().screen;
    const QSize size = screen->screenSize();
    if (!format::isRecordableScreen(size.width(), size.height()))
        return LaunchRefusal::kScreenNotRecordable;

    stop_ = std::make_unique<StopSignal>();
    RecordingJob job;
    job.path = path.toStdString();
    job.agreed_replacement = agreed;
    job.player = player_.data() ? player_ : embeddedPlayer();
    job.screen = screen;
    job.pacing = pacing_ ? pacing_ : &steady_pacing_;
    job.stop = stop_.get();
    job.width_px = size.width();
    job.height_px = size.height();
    job.frame_buffer_bytes = frame_buffer_bytes_;
    auto worker = std::make_unique<RecordingWorker>(std::move(job));
    if (!worker->createFile()) {
        out = worker->result();
        return LaunchRefusal::kCannotCreate;
    }
    worker_ = std::move(worker);
    thread_ = std::thread(&Recorder::RecordingThreadEntry, this, worker_.get(), ++generation_);
    // exit() while the worker runs (Qt calls it when the X connection breaks) must not end
    // the process before the file is complete.
    static const bool exit_handler_registered = std::atexit(finishRecordingAtExit) == 0;
    if (exit_handler_registered) g_running_recorder = this;
    return std::nullopt;
}

void Recorder::finishAtProcessExit() {
    if (!worker_ || !thread_.joinable() || thread_.get_id() == std::this_thread::get_id()) return;
    stop_->request();
    thread_.join();
    const RecordingResult& result = worker_->result();
    const bool complete = result.outcome == RecordingOutcome::kFinished ||
                          result.outcome == RecordingOutcome::kScreenSizeChanged ||
                          result.outcome == RecordingOutcome::kCutShort;
    if (complete)
        std::fprintf(stderr, "qinghe: the recording was finished at exit: %s\n",
                     result.path.c_str());
    else
        std::fprintf(stderr, "qinghe: the recording could not be finished at exit: %s: %s\n",
                     result.path.c_str(), std::strerror(result.error_number));
}

void Recorder::RequestRecorderStop() {
    if (stop_) stop_->request();
}

// The worker thread: runs the recording, then tells the GUI thread, and ends. Both hand-overs
// are queued calls; the worker goes on at once.
void Recorder::RecordingThreadEntry(Recorder* recorder, RecordingWorker* worker, int generation) {
    worker->run([recorder, generation] {
        QMetaObject::invokeMethod(recorder, "showBusyNote", Qt::QueuedConnection,
                                  Q_ARG(int, generation));
    });
    QMetaObject::invokeMethod(recorder, "onWorkerEnded", Qt::QueuedConnection,
                              Q_ARG(int, generation));
}

void Recorder::onWorkerEnded(int generation) {
    // finishWorker may have been quicker, or this is the call of an earlier worker.
    if (!worker_ || generation != generation_) return;
    forgetRunningRecorder(this);
    thread_.join();  // the thread has nothing left to do but end
    const RecordingResult result = worker_->result();
    worker_.reset();
    stop_.reset();
    closeBusyNote();
    emit recordingEnded(result);
}

void Recorder::finishWorker() {
    if (!worker_) return;
    stop_->request();
    showBusyNote(generation_);
    // Not a nested QEventLoop: after QCoreApplication::exit (the way out of the program) such a
    // loop returns at once. The worker's queued end wakes this wait.
    while (worker_)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::WaitForMoreEvents);
}

void Recorder::showBusyNote(int generation) {
    if (!worker_ || generation != generation_) return;  // late: that worker has ended
    if (!busy_note_) busy_note_ = new RecordingBusyNote;
    busy_note_->show();
    if (!busy_cursor_ && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        busy_cursor_ = true;
    }
}

void Recorder::closeBusyNote() {
    if (busy_cursor_) {
        QGuiApplication::restoreOverrideCursor();
        busy_cursor_ = false;
    }
    if (busy_note_) {
        busy_note_->close();
        delete busy_note_.data();
    }
}

QString errorText(int error_number) {
    return platform::systemErrorText(error_number);
}

}  // namespace recording
