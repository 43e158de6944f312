#include "player/player_controller.h"

#include "player/ole_date_text.h"
#include "player/playback_timing.h"

namespace player {

namespace fmt = recording::format;

namespace {

std::string baseName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Hands the worker's updates to the GUI thread without waiting for it: they go into the
// mailbox (a std::mutex, which ThreadSanitizer sees), and the view is asked to have the GUI
// thread collect them.
class PlayerController::MailboxSink final : public PlaybackSink {
  public:
    MailboxSink(PlayerController& controller, int generation)
        : controller_(controller), generation_(generation) {}

    void frameShown(ShownFrame frame) override {
        post({PlaybackUpdate::kFrame, generation_, std::move(frame)});
    }
    void ranOut() override { post({PlaybackUpdate::kRanOut, generation_, {}}); }
    void damaged() override { post({PlaybackUpdate::kDamaged, generation_, {}}); }

  private:
    void post(PlaybackUpdate update) {
        if (controller_.mailbox_.post(std::move(update))) controller_.view_.wakeForUpdates();
    }
    PlayerController& controller_;
    int generation_;
};

PlayerController::PlayerController(PlayerView& view, PlaybackClock* clock)
    : view_(view), clock_(clock) {
    if (!clock_) {
        own_clock_ = std::make_unique<SteadyPlaybackClock>();
        clock_ = own_clock_.get();
    }
}

PlayerController::~PlayerController() {
    stopWorker();
}

void PlayerController::startWorker(PlaybackStart start) {
    control_.resetForNewWorker();
    ++generation_;
    sink_ = std::make_unique<MailboxSink>(*this, generation_);
    worker_ = std::make_unique<PlaybackWorker>(*source_, control_, *sink_, *clock_, start);
    worker_->start();
}

void PlayerController::stopWorker() {
    // The worker waits only on the control, and every such wait ends on the stop request, so
    // this returns within one record's work.
    if (worker_) worker_->stopAndJoin();
    worker_.reset();
    sink_.reset();
}

void PlayerController::drainPlaybackUpdates() {
    for (const PlaybackUpdate& update : mailbox_.take()) {
        switch (update.kind) {
            case PlaybackUpdate::kFrame:
                onFrameShown(update.generation, update.frame);
                break;
            case PlaybackUpdate::kRanOut:
                onRanOut(update.generation);
                break;
            case PlaybackUpdate::kDamaged:
                onDamaged(update.generation);
                break;
        }
    }
}

bool PlayerController::LoadRecording(const std::string& path) {
    view_.setBusyPointer(true);
    view_.setFileNameText("文件名：" + baseName(path));
    // The file is mapped and its trailer and first block checked; the other blocks are checked
    // in the background while it plays, and by the worker before it shows any of them.
    PlaybackSource::Opened opened = PlaybackSource::open(path);
    view_.setBusyPointer(false);
    if (opened.failure != OpenFailure::kNone) {
        view_.messageBox(opened.failure == OpenFailure::kNotARecording    ? kBadFileMessage
                         : opened.failure == OpenFailure::kScreenTooLarge ? kScreenTooLargeMessage
                                                                          : kDamagedFileMessage,
                         MessageIcon::kStop, {});
        endPlayer(1);
        return false;
    }
    source_ = std::move(opened.source);
    const fmt::Recording& recording = source_->recording();

    view_.showMaximised();
    frame_count_ = recording.trailer.frame_count;
    view_.setSliderMaximum(frame_count_);
    player_playing_ = true;
    view_.setButtonEnabled(Button::kPlay, false);
    view_.setButtonEnabled(Button::kFast, true);
    view_.setButtonEnabled(Button::kGo, false);
    view_.setButtonEnabled(Button::kPrevious, false);
    view_.setButtonEnabled(Button::kNext, false);
    current_frame_ = 0;
    control_.setSpeedCounter(1);
    view_.setStatusText(2, "创建时间：" + oleDateText(recording.trailer.finishing_time));
    view_.setFramePanelSize(recording.screen.width_px, recording.screen.height_px);
    startWorker(PlaybackStart{});
    return true;
}

void PlayerController::setPlayingButtons() {
    view_.setButtonEnabled(Button::kPause, true);
    view_.setButtonEnabled(Button::kPlay, false);
    view_.setButtonEnabled(Button::kFast, true);
    view_.setButtonEnabled(Button::kPrevious, false);
    view_.setButtonEnabled(Button::kNext, false);
    view_.setButtonEnabled(Button::kGo, false);
}

void PlayerController::setPausedButtons() {
    view_.setButtonEnabled(Button::kPause, false);
    view_.setButtonEnabled(Button::kPlay, true);
    view_.setButtonEnabled(Button::kFast, false);
    view_.setButtonEnabled(Button::kPrevious, true);
    view_.setButtonEnabled(Button::kNext, true);
    view_.setButtonEnabled(Button::kGo, true);
}

void PlayerController::endPlayer(int exit_code) {
    if (ended_) return;
    ended_ = true;
    stopWorker();
    endSeek();
    view_.stopFinishTimer();
    view_.endPlayer(exit_code);
}

void PlayerController::PausePlayback() {
    setPausedButtons();
    player_playing_ = false;
    control_.pause();
}

void PlayerController::ResumePlayback() {
    setPlayingButtons();
    player_playing_ = true;
    control_.resume();
}

void PlayerController::CycleSpeed() {
    control_.cycleSpeed();
}

void PlayerController::StepForward() {
    SeekToFrame(truncatedFrameNumber(textToNumber(view_.frameEditText()) + 1));
}

void PlayerController::StepBack() {
    SeekToFrame(truncatedFrameNumber(textToNumber(view_.frameEditText()) - 1));
}

void PlayerController::GoToTypedFrame() {
    SeekToFrame(truncatedFrameNumber(textToNumber(view_.frameEditText())));
}

void PlayerController::SeekToFrame(std::int64_t frame) {
    const SeekCheck check = checkSeekTarget(frame, frame_count_);
    if (check != SeekCheck::kGo) {
        view_.messageBox(seekMessage(check), MessageIcon::kNone, {});
        if (check != SeekCheck::kZero) view_.setFrameEditText({});
        return;
    }
    if (player_playing_) return;  // the buttons that seek are disabled while playing
    // PlayerPlaying stays 0 during the replay although the buttons show the playing state.
    RestartForSeek(frame, false);
}

void PlayerController::StopForSliderSeek() {
    if (player_playing_) view_.setButtonEnabled(Button::kGo, true);
    control_.requestStop();  // also opens the gate of a paused worker
}

void PlayerController::SeekToSliderPosition() {
    if (ended_) return;
    RestartForSeek(0, true);
}

void PlayerController::RestartForSeek(std::int64_t target, bool target_from_slider) {
    // Always a stop request of our own: a release on the slider may follow no press on it,
    // and waiting for a worker nobody asked to stop would last until the recording ran out.
    stopWorker();
    if (target_from_slider) target = view_.sliderPosition();
    current_frame_ = 0;
    if (target_from_slider) {
        view_.setButtonEnabled(Button::kGo, false);
    } else {
        setPlayingButtons();
    }
    seeking_ = true;
    view_.startSeekBusyTimer(kSeekBusyDelayMs);
    startWorker(PlaybackStart{true, static_cast<std::int32_t>(target)});
}

void PlayerController::onSeekTakingLong() {
    if (seeking_ && !ended_) view_.setBusyPointer(true);
}

void PlayerController::endSeek() {
    if (!seeking_) return;
    seeking_ = false;
    view_.stopSeekBusyTimer();
    view_.setBusyPointer(false);
}

void PlayerController::ShowPlaybackFinished() {
    view_.stopFinishTimer();
    if (ended_) return;
    view_.messageBox(kFinishedMessage, MessageIcon::kInformation, kFinishedTitle);
    endPlayer(0);
}

void PlayerController::ClosePlayer() {
    endPlayer(0);
}

void PlayerController::onFrameShown(int generation, const ShownFrame& frame) {
    if (generation != generation_ || ended_) return;
    current_frame_ = frame.current_frame;
    view_.showFrame(frame.picture, frame.cursor_x, frame.cursor_y);
    view_.setFrameEditText(std::to_string(frame.current_frame));
    view_.setStatusText(0, frameText(frame.current_frame, frame.frame_count));
    view_.setSliderPosition(frame.current_frame);
    view_.setStatusText(1, speedText(frame.speed_factor));
    if (frame.paused_at_target) {
        endSeek();
        // The worker has paused itself at the seek target (PausePlayback on its behalf).
        setPausedButtons();
        player_playing_ = false;
    }
}

void PlayerController::onRanOut(int generation) {
    if (generation != generation_ || ended_) return;
    view_.startFinishTimer(kFinishTimerIntervalMs);
}

void PlayerController::onDamaged(int generation) {
    if (generation != generation_ || ended_) return;
    stopWorker();
    view_.messageBox(kDamagedFileMessage, MessageIcon::kStop, {});
    endPlayer(1);
}

}  // namespace player
