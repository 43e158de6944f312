// The control panel's handlers and the worker's updates, on the GUI thread.
#include "platform/dialogs.h"
#include "player/playback_timing.h"
#include "player/player_window.h"

namespace player {

void PlayerWindow::setPlayingButtons() {
    panel_->pause_button->setEnabled(true);
    panel_->play_button->setEnabled(false);
    panel_->fast_button->setEnabled(true);
    panel_->previous_button->setEnabled(false);
    panel_->next_button->setEnabled(false);
    panel_->go_button->setEnabled(false);
}

void PlayerWindow::setPausedButtons() {
    panel_->pause_button->setEnabled(false);
    panel_->play_button->setEnabled(true);
    panel_->fast_button->setEnabled(false);
    panel_->previous_button->setEnabled(true);
    panel_->next_button->setEnabled(true);
    panel_->go_button->setEnabled(true);
}

void PlayerWindow::endPlayer(int exit_code) {
    if (ended_) return;
    ended_ = true;
    stopWorker();
    finish_timer_->stop();
    emit ended(exit_code);
}

void PlayerWindow::PausePlayback() {
    setPausedButtons();
    player_playing_ = false;
    control_.pause();
}

void PlayerWindow::ResumePlayback() {
    setPlayingButtons();
    player_playing_ = true;
    control_.resume();
}

void PlayerWindow::CycleSpeed() {
    control_.cycleSpeed();
}

void PlayerWindow::StepForward() {
    SeekToFrame(truncatedFrameNumber(textToNumber(panel_->frame_edit->text()) + 1));
}

void PlayerWindow::StepBack() {
    SeekToFrame(truncatedFrameNumber(textToNumber(panel_->frame_edit->text()) - 1));
}

void PlayerWindow::GoToTypedFrame() {
    SeekToFrame(truncatedFrameNumber(textToNumber(panel_->frame_edit->text())));
}

void PlayerWindow::SeekToFrame(std::int64_t frame) {
    const SeekCheck check = checkSeekTarget(frame, frame_count_);
    if (check != SeekCheck::kGo) {
        platform::messageBox(seekMessage(check), platform::kMbOk, {}, this);
        if (check != SeekCheck::kZero) panel_->frame_edit->clear();
        return;
    }
    if (player_playing_) return;  // the buttons that seek are disabled while playing
    // PlayerPlaying stays 0 during the replay although the buttons show the playing state.
    RestartForSeek(frame, false);
}

void PlayerWindow::StopForSliderSeek() {
    if (player_playing_) panel_->go_button->setEnabled(true);
    control_.requestStop();  // also opens the gate of a paused worker
}

void PlayerWindow::SeekToSliderPosition() {
    if (ended_) return;
    RestartForSeek(0, true);
}

void PlayerWindow::RestartForSeek(std::int64_t target, bool target_from_slider) {
    // Always a stop request of our own: a release on the slider may follow no press on it,
    // and waiting for a worker nobody asked to stop would last until the recording ran out.
    stopWorker();
    if (target_from_slider) target = panel_->slider->value();
    current_frame_ = 0;
    if (target_from_slider) {
        panel_->go_button->setEnabled(false);
    } else {
        setPlayingButtons();
    }
    startWorker(PlaybackStart{true, static_cast<std::int32_t>(target)});
}

void PlayerWindow::ShowPlaybackFinished() {
    finish_timer_->stop();
    platform::messageBox(kFinishedMessage, platform::kMbIconInformation, QStringLiteral("信息"),
                         this);
    endPlayer(0);
}

void PlayerWindow::ClosePlayer() {
    endPlayer(0);
}

void PlayerWindow::onFrameShown(int generation, const ShownFrame& frame) {
    if (generation != generation_ || ended_) return;
    current_frame_ = frame.current_frame;
    frame_view_->showFrame(frame.image, frame.cursor_x, frame.cursor_y);
    panel_->frame_edit->setText(QString::number(frame.current_frame));
    status_->setPartText(0, frameText(frame.current_frame, frame.frame_count));
    panel_->slider->setValue(frame.current_frame);
    status_->setPartText(1, speedText(frame.speed_factor));
    if (frame.paused_at_target) {
        // The worker has paused itself at the seek target (PausePlayback on its behalf).
        setPausedButtons();
        player_playing_ = false;
    }
}

void PlayerWindow::onRanOut(int generation) {
    if (generation != generation_ || ended_) return;
    finish_timer_->start(10);
}

void PlayerWindow::onDamaged(int generation) {
    if (generation != generation_ || ended_) return;
    stopWorker();
    platform::messageBox(kDamagedFileMessage, platform::kMbIconStop, {}, this);
    endPlayer(1);
}

}  // namespace player
