// The user's side of recording, in the main window: starting a recording into a file chosen
// in "录象文件", stopping it (F5, or the main window coming back), the blinking window icon
// while it runs, and playing a recording. Everything here runs on the GUI thread.
#pragma once

#include <QIcon>
#include <QObject>

#include "recording/recorder.h"

class QTimer;

namespace shell {
class MainWindow;
}

namespace recording {

inline constexpr int kBlinkInterval_ms = 500;
// How long the start waits at most for the minimised main window to leave the screen, so
// that the first pass does not record it.
inline constexpr int kMinimiseTimeout_ms = 1000;

class RecorderControl : public QObject {
    Q_OBJECT
  public:
    // Blinks with indicator_timer (时钟1); a child of the main window.
    RecorderControl(shell::MainWindow& main_window, QTimer& indicator_timer);

    void StartRecordingFromMenu() { StartRecording(); }
    void StartRecording();
    void StopRecording();
    void BlinkRecordingIcon();
    // Menu 播放录象: makes sure the folder exists, then lets the user choose and play.
    void PlayRecording();
    // The way out of the program: stops a running recording and waits until its file is
    // complete, with the busy note shown.
    void FinishRecordingBeforeExit();

    // 1 from a confirmed start until the stop, else 0.
    int RecordingActive() const { return recording_active_; }
    bool recordingIconShown() const { return icon_shown_; }
    Recorder& recorder() { return recorder_; }

  private:
    QString recordingFolder() const;
    void ensureRecordingFolder();
    void onRecordingEnded(const RecordingResult& result);
    void showIcon(bool shown);

    shell::MainWindow& main_window_;
    QTimer& indicator_timer_;
    Recorder recorder_;
    QIcon recording_icon_;
    int recording_active_ = 0;
    bool icon_shown_ = false;
};

// Plays a chosen recording file with the player this program carries, given the file's name,
// whether or not the file can run (copied from a FAT stick, saved from a mail, or not a
// recording at all). False when nothing could be started.
bool openRecordingFile(const QString& path);

// Makes the recorder control of this main window and supplies its operations to the menus,
// the toolbar, the hot key F5, the window's activation and its way out.
RecorderControl* attachRecorder(shell::MainWindow& main_window);

}  // namespace recording
