// PlayerController: the player's logic, free of any toolkit. It loads the recording, runs one
// playback worker at a time, and holds the handlers of the control panel with the player state
// they share (PlayerPlaying, FrameCount, CurrentFrame, the speed counter in the control). It
// speaks to its window through PlayerView; the worker's updates reach it through a mailbox
// that the GUI thread drains, so the worker never waits for the GUI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/bytes.h"
#include "player/playback_control.h"
#include "player/playback_mailbox.h"
#include "player/playback_worker.h"
#include "player/player_view.h"

namespace player {

inline constexpr const char* kBadFileMessage = "错误的文件!";
inline constexpr const char* kDamagedFileMessage = "录象文件已损坏!";
// A recording whose screen is too large to be played within the player's memory limit.
inline constexpr const char* kScreenTooLargeMessage = "录象画面太大，无法播放!";
inline constexpr const char* kFinishedMessage = "播放完毕";
inline constexpr const char* kFinishedTitle = "信息";
inline constexpr int kFinishTimerIntervalMs = 10;
// A seek that has not shown its target after this long shows the busy pointer until it does.
inline constexpr int kSeekBusyDelayMs = 100;

class PlayerController {
  public:
    // clock: the worker's ticks and sleeps (tests pass a virtual one); not owned.
    explicit PlayerController(PlayerView& view, PlaybackClock* clock = nullptr);
    ~PlayerController();
    PlayerController(const PlayerController&) = delete;
    PlayerController& operator=(const PlayerController&) = delete;

    // LoadRecording: maps the file, shows the window and starts the worker. On a file that is
    // no recording, one damaged from its first block, or one whose screen is too large to play,
    // it says so, ends the player (exit code 1) and returns false. Damage further on ends
    // playback when the worker reaches it.
    bool LoadRecording(const std::string& path);

    // Handlers of the control panel, on the GUI thread.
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

    // Takes the worker's updates from the mailbox and shows them (GUI thread).
    void drainPlaybackUpdates();
    // The seek's busy timer ticked: a seek still under way shows the busy pointer.
    void onSeekTakingLong();
    bool seeking() const { return seeking_; }

    bool playing() const { return player_playing_; }
    std::int32_t frameCount() const { return frame_count_; }
    std::int32_t currentFrame() const { return current_frame_; }
    bool workerRunning() const { return worker_ != nullptr; }
    bool ended() const { return ended_; }
    PlaybackControl& control() { return control_; }

  private:
    class MailboxSink;

    void RestartForSeek(std::int64_t target, bool target_from_slider);
    void startWorker(PlaybackStart start);
    void stopWorker();
    void endPlayer(int exit_code);
    void setPlayingButtons();
    void setPausedButtons();
    void endSeek();

    // Updates from the worker; those of a replaced worker are dropped.
    void onFrameShown(int generation, const ShownFrame& frame);
    void onRanOut(int generation);
    void onDamaged(int generation);

    PlayerView& view_;
    PlaybackClock* clock_;
    std::unique_ptr<PlaybackClock> own_clock_;

    std::unique_ptr<PlaybackSource> source_;  // outlives every worker
    PlaybackControl control_;
    PlaybackMailbox mailbox_;
    std::unique_ptr<MailboxSink> sink_;
    std::unique_ptr<PlaybackWorker> worker_;
    int generation_ = 0;

    bool player_playing_ = false;  // PlayerPlaying
    std::int32_t frame_count_ = 0;
    std::int32_t current_frame_ = 0;
    bool ended_ = false;
    bool seeking_ = false;  // a seek has not shown its target yet
};

}  // namespace player
