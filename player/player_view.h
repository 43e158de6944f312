// What the player's logic asks of its window: the controls of the form, the frame panel, the
// finish timer, message boxes and the end of the player. The FLTK window implements it; tests
// fake it, so that every rule of the player is tested without a display. All calls come on the
// GUI thread, except wakeForUpdates.
#pragma once

#include <string>

#include "player/frame_picture.h"

namespace player {

enum class Button { kPause, kPlay, kFast, kPrevious, kNext, kGo };
enum class MessageIcon { kNone, kInformation, kStop };

class PlayerView {
  public:
    virtual ~PlayerView() = default;

    virtual void setBusyPointer(bool busy) = 0;
    virtual void setFileNameText(const std::string& text) = 0;  // 标签1
    // Shows the window maximised (the size change docks the panel).
    virtual void showMaximised() = 0;
    // 画板1 gets the recorded screen's size and is kept centred on the window.
    virtual void setFramePanelSize(int width_px, int height_px) = 0;
    virtual void setButtonEnabled(Button button, bool enabled) = 0;
    virtual void setStatusText(int part, const std::string& text) = 0;  // 状态条1, parts 0-2
    virtual void setFrameEditText(const std::string& text) = 0;         // 当前帧编辑框
    virtual std::string frameEditText() const = 0;
    virtual void setSliderMaximum(int maximum) = 0;  // 滑块条1 (minimum 1)
    virtual void setSliderPosition(int position) = 0;
    virtual int sliderPosition() const = 0;
    // Draws the frame on 画板1 with the pointer picture's hot spot at the cursor position.
    virtual void showFrame(const FramePicture& picture, int cursor_x, int cursor_y) = 0;
    // 时钟1: one tick after interval_ms calls PlayerController::ShowPlaybackFinished.
    virtual void startFinishTimer(int interval_ms) = 0;
    virtual void stopFinishTimer() = 0;
    // One tick after delay_ms calls PlayerController::onSeekTakingLong; a new start replaces
    // the old one.
    virtual void startSeekBusyTimer(int delay_ms) = 0;
    virtual void stopSeekBusyTimer() = 0;
    // A modal message box with an OK button; returns once it is closed. An empty title shows
    // the program's name.
    virtual void messageBox(const std::string& text, MessageIcon icon,
                            const std::string& title) = 0;
    // The player is over; the event loop ends and the process exits with this code.
    virtual void endPlayer(int exit_code) = 0;

    // Called on the playback worker's thread when updates wait in the mailbox: it asks the GUI
    // thread to call PlayerController::drainPlaybackUpdates, and must never wait for it.
    virtual void wakeForUpdates() = 0;
};

}  // namespace player
