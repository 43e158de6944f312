// The recorder state and its worker thread, on the GUI thread's side: LaunchRecorder prepares
// one recording and starts its worker, RequestRecorderStop asks it to finish. The worker
// never touches a widget and never waits for the GUI thread: it hands the busy note and its
// end over with queued calls. There is one worker at a time; LaunchRecorder refuses a second.
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>
#include <thread>

#include "recording/recorder_pacing.h"
#include "recording/recording_busy_note.h"
#include "recording/recording_worker.h"

namespace recording {

enum class LaunchRefusal {
    kWorkerRunning,        // the previous recording is still running or being finished
    kScreenNotRecordable,  // the screen is too large for the file's 16-bit fields
    kCannotCreate,         // the file could not be created (errno in the result)
};

class Recorder : public QObject {
    Q_OBJECT
  public:
    explicit Recorder(QObject* parent = nullptr);
    // Stops a running recording and waits until its file is complete.
    ~Recorder() override;

    // Seams: the screen (default: the session's screen source), the clock and wait (default:
    // real time), the frame buffer size (default: what the screen needs) and the player.
    void setScreenSource(platform::ScreenSource* screen) { screen_ = screen; }
    void setPacing(RecorderPacing* pacing) { pacing_ = pacing; }
    void setFrameBufferBytes(std::optional<std::size_t> bytes) { frame_buffer_bytes_ = bytes; }
    void setPlayer(platform::ByteView player) { player_ = player; }

    // Prepares a recording of the screen at its present size into path, creates the file
    // and starts the worker; returns at once. On refusal nothing runs and no file is left;
    // result tells why (its error_number for kCannotCreate).
    std::optional<LaunchRefusal> LaunchRecorder(const QString& path,
                                                RecordingResult* result = nullptr);
    // The same, where agreed is the file at path that the user agreed to replace (taken as
    // the save dialog closed); the form above takes the file at path when it is called.
    std::optional<LaunchRefusal> LaunchRecorder(const QString& path, RecordingResult* result,
                                                std::optional<FileIdentity> agreed);
    // Asks the worker to finish its file; returns at once. The worker's wait ends at once.
    void RequestRecorderStop();

    // A worker exists: recording, or finishing its file.
    bool isWorkerRunning() const { return worker_ != nullptr; }
    // Asks a worker that still records to stop and waits until it has ended, with the busy
    // note shown and without letting the user act meanwhile.
    void finishWorker();

    RecordingBusyNote* busyNote() const { return busy_note_; }

    // The process is ending without the event loop (exit() while a recording runs, as Qt
    // does when the X connection breaks): stops the worker and waits until its file is
    // complete. No window is shown; the outcome goes to the standard error.
    void finishAtProcessExit();

  signals:
    // The worker has ended and its thread is gone (GUI thread).
    void recordingEnded(const recording::RecordingResult& result);

  private:
    static void RecordingThreadEntry(Recorder* recorder, RecordingWorker* worker, int generation);
    // Called by name from the worker thread (queued): the call's parts then live inside Qt,
    // which keeps them apart between the threads.
    Q_INVOKABLE void showBusyNote(int generation);
    Q_INVOKABLE void onWorkerEnded(int generation);
    void closeBusyNote();

    platform::ScreenSource* screen_ = nullptr;
    RecorderPacing* pacing_ = nullptr;
    SteadyPacing steady_pacing_;
    std::optional<std::size_t> frame_buffer_bytes_;
    platform::ByteView player_;

    std::unique_ptr<StopSignal> stop_;
    std::unique_ptr<RecordingWorker> worker_;
    std::thread thread_;
    int generation_ = 0;
    QPointer<RecordingBusyNote> busy_note_;
    bool busy_cursor_ = false;
};

// The text of a failed file operation, for messages.
QString errorText(int error_number);

}  // namespace recording
