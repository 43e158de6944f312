// PlayerWindow: the player's only window on FLTK -- borderless, black, maximised -- with 画板1
// showing the frames and the floating ControlPanel with its status strip. It implements
// PlayerView for PlayerController and passes the controls' clicks to it; nothing else.
#pragma once

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>

#include <memory>

#include "player/fltk/player_widgets.h"
#include "player/player_controller.h"
#include "player/player_view.h"

namespace player::fltk {

class PlayerWindow : public Fl_Double_Window, public PlayerView {
  public:
    PlayerWindow();
    ~PlayerWindow() override;

    // Plays the file; false when the player ended at once (no recording, damaged).
    bool play(const std::string& path);
    int exitCode() const { return exit_code_; }

    // PlayerView
    void setBusyPointer(bool busy) override;
    void setFileNameText(const std::string& text) override;
    void showMaximised() override;
    void setFramePanelSize(int width_px, int height_px) override;
    void setButtonEnabled(Button button, bool enabled) override;
    void setStatusText(int part, const std::string& text) override;
    void setFrameEditText(const std::string& text) override;
    std::string frameEditText() const override;
    void setSliderMaximum(int maximum) override;
    void setSliderPosition(int position) override;
    int sliderPosition() const override;
    void showFrame(const FramePicture& picture, int cursor_x, int cursor_y) override;
    void startFinishTimer(int interval_ms) override;
    void stopFinishTimer() override;
    void startSeekBusyTimer(int delay_ms) override;
    void stopSeekBusyTimer() override;
    void messageBox(const std::string& text, MessageIcon icon, const std::string& title) override;
    void endPlayer(int exit_code) override;
    void wakeForUpdates() override;

    void resize(int x, int y, int w, int h) override;

  private:
    void DockControlPanel();
    void PlaceStatusBar();
    void CentreFramePanel();
    void fitStatusBar(const std::string& creation_text);
    void askToMaximise();
    static void onFinishTimer(void* window);
    static void onSeekBusyTimer(void* window);
    static void onWakePipe(int fd, void* window);

    FrameBox* frame_box_ = nullptr;  // 画板1
    ControlPanel* panel_ = nullptr;  // 图片框1
    PanelLabel* title_strip_ = nullptr;
    PanelLabel* title_end_ = nullptr;
    ImageButton* close_button_ = nullptr;
    PanelLabel* file_name_ = nullptr;
    std::array<ImageButton*, 5> image_buttons_{};  // pause, play, fast, previous, next
    PanelLabel* frame_label_ = nullptr;
    TextField* frame_edit_ = nullptr;
    TextButton* go_button_ = nullptr;
    PanelSlider* slider_ = nullptr;
    StatusStrip* status_ = nullptr;

    RgbPicture title_strip_picture_;
    RgbPicture title_end_picture_;
    int drag_offset_x_ = 0, drag_offset_y_ = 0;
    int wake_pipe_[2] = {-1, -1};
    int exit_code_ = 0;
    std::unique_ptr<PlayerController> controller_;
};

}  // namespace player::fltk
