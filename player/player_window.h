// PlayerWindow: the player's only window -- borderless, black, maximised -- with 画板1 showing
// the frames and the floating ControlPanel with its status strip. It loads the recording,
// runs one playback worker at a time and handles the panel's controls. Widgets are touched
// here only, on the GUI thread; the worker's updates arrive as queued calls.
#pragma once

#include <QTimer>
#include <QWidget>
#include <memory>

#include "platform/bytes.h"
#include "player/control_panel.h"
#include "player/frame_view.h"
#include "player/playback_control.h"
#include "player/playback_mailbox.h"
#include "player/playback_worker.h"

namespace player {

inline const QString kBadFileMessage = QStringLiteral("错误的文件!");
inline const QString kDamagedFileMessage = QStringLiteral("录象文件已损坏!");
inline const QString kFinishedMessage = QStringLiteral("播放完毕");

class PlayerWindow : public QWidget {
    Q_OBJECT
  public:
    // clock: the worker's ticks and sleeps (tests pass a virtual one); not owned.
    explicit PlayerWindow(PlaybackClock* clock = nullptr, QWidget* parent = nullptr);
    ~PlayerWindow() override;

    // LoadRecording: reads the file, shows the window and starts the worker. On a file that is
    // no recording, or a damaged one, it says so and returns false; the player then ends.
    bool LoadRecording(const QString& path);

    // Handlers of the control panel.
    void PausePlayback();
    void ResumePlayback();
    void CycleSpeed();
    void StepForward();
    void StepBack();
    void GoToTypedFrame();
    void SeekToFrame(std::int64_t frame);
    void StopForSliderSeek();
    void SeekToSliderPosition();
    void ShowPlaybackFinished();
    void ClosePlayer();

    // State, for tests and the status texts.
    bool playing() const { return player_playing_; }
    std::int32_t frameCount() const { return frame_count_; }
    std::int32_t currentFrame() const { return current_frame_; }
    bool workerRunning() const { return worker_ != nullptr; }
    PlaybackControl& control() { return control_; }
    FrameView* frameView() const { return frame_view_; }
    ControlPanel* panel() const { return panel_; }
    StatusStrip* statusStrip() const { return status_; }

  signals:
    // The player is over (0 after "播放完毕" or the close button, 1 after an error message).
    void ended(int exit_code);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    class QueuedSink;

    Q_INVOKABLE void drainPlaybackUpdates();

    void DockControlPanel();
    void PlaceStatusBar();
    void CentreFramePanel();
    void RestartForSeek(std::int64_t target, bool target_from_slider);
    void startWorker(PlaybackStart start);
    void stopWorker();
    void endPlayer(int exit_code);

    void setPlayingButtons();
    void setPausedButtons();

    // Updates from the worker, on the GUI thread; those of a replaced worker are dropped.
    void onFrameShown(int generation, const ShownFrame& frame);
    void onRanOut(int generation);
    void onDamaged(int generation);

    PlaybackClock* clock_;
    std::unique_ptr<PlaybackClock> own_clock_;
    FrameView* frame_view_ = nullptr;
    ControlPanel* panel_ = nullptr;
    StatusStrip* status_ = nullptr;
    QTimer* finish_timer_ = nullptr;  // 时钟1

    platform::Bytes file_bytes_;
    recording::format::Recording recording_;
    PlaybackControl control_;
    PlaybackMailbox mailbox_;
    std::unique_ptr<QueuedSink> sink_;
    std::unique_ptr<PlaybackWorker> worker_;
    int generation_ = 0;

    bool player_playing_ = false;  // PlayerPlaying
    std::int32_t frame_count_ = 0;
    std::int32_t current_frame_ = 0;
    QPoint drag_start_;
    bool dragging_panel_ = false;
    bool ended_ = false;
};

}  // namespace player
