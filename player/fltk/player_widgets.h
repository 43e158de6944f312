// The FLTK widgets of the player's form: 画板1 (FrameBox), the panel 图片框1 (ControlPanel)
// with its picture labels, image buttons and slider, and the status strip 状态条1. They draw
// and report clicks; what a click does is PlayerController's.
#pragma once

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Slider.H>

#include <array>
#include <functional>
#include <string>

#include "player/fltk/text_widgets.h"
#include "player/frame_picture.h"
#include "player/panel_pictures.h"
#include "player/player_form.h"

namespace player::fltk {

inline constexpr int kTextSizePx = 12;

void drawPicture(const RgbPicture& picture, int x, int y);

// 画板1: the frame at its natural size with the recorded pointer over it; black before the
// first frame.
class FrameBox : public Fl_Widget {
  public:
    FrameBox();
    void showFrame(const FramePicture& picture, int cursor_x, int cursor_y);
    const FramePicture& picture() const { return picture_; }

  protected:
    void draw() override;

  private:
    FramePicture picture_;
    int cursor_x_ = 0, cursor_y_ = 0;
};

// 图片框1: draws its background picture under its children.
class ControlPanel : public Fl_Group {
  public:
    ControlPanel(int x, int y, int width_px, int height_px);
    // Draws the part of the background that lies under the given window rectangle.
    void drawBackgroundUnder(int x, int y, int w, int h);
    void setWidth(int width_px);

  protected:
    void draw() override;

  private:
    RgbPicture background_;
};

// A label that lies on the panel: its text over the panel's background (标签1, 标签2) or over a
// picture of its own (标签6, 标签3).
class PanelLabel : public Fl_Widget {
  public:
    PanelLabel(ControlPanel& panel, const form::Rect& place, const char* text,
               const RgbPicture* picture = nullptr, Fl_Color text_colour = FL_WHITE);
    void setText(const std::string& text);
    const std::string& text() const { return text_; }
    // Left button pressed, dragged, released (标签6 drags the panel with these).
    std::function<void(int event)> on_mouse;

  protected:
    void draw() override;
    int handle(int event) override;

  private:
    ControlPanel& panel_;
    const RgbPicture* picture_;
    std::string text_;
    Fl_Color text_colour_;
};

// An image button: its picture in the up, pressed or disabled look.
class ImageButton : public Fl_Button {
  public:
    ImageButton(const form::Rect& place, int panel_x, int panel_y, ButtonPicture which);

  protected:
    void draw() override;

  private:
    std::array<RgbPicture, 3> looks_;
};

// 滑块条1: reports a left press before the slider moves and a left release after it has.
class PanelSlider : public Fl_Slider {
  public:
    PanelSlider(int x, int y, int w, int h);
    std::function<void()> on_press;
    std::function<void()> on_release;

  protected:
    int handle(int event) override;
};

// 状态条1: three parts with a text each.
class StatusStrip : public Fl_Group {
  public:
    StatusStrip(int x, int y);
    void setPartText(int part, const std::string& text);
    const std::string& partText(int part) const { return texts_[part]; }
    void setPartWidths(const std::array<int, 3>& widths_px);

  private:
    std::array<TextBox*, 3> parts_{};
    std::array<std::string, 3> texts_;
};

}  // namespace player::fltk
