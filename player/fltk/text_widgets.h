// Widgets that show text, for the player's form and its message box. With an installed font
// they are FLTK's own; with the carried glyphs (text_painter.h) they draw their text through
// the text painter and never let FLTK open a font.
#pragma once

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Return_Button.H>

namespace player::fltk {

// A box with its label (状态条1's parts, the message box's text).
class TextBox : public Fl_Box {
  public:
    using Fl_Box::Fl_Box;

  protected:
    void draw() override;
};

// A push button with a caption (定位).
class TextButton : public Fl_Button {
  public:
    using Fl_Button::Fl_Button;

  protected:
    void draw() override;
};

// The message box's OK button: Return presses it, and it shows the return arrow.
class TextReturnButton : public Fl_Return_Button {
  public:
    using Fl_Return_Button::Fl_Return_Button;

  protected:
    void draw() override;
};

// A one-line text field (当前帧编辑框). With the carried glyphs it keeps FLTK's text storage
// and editing operations but does its own drawing, mouse placement and keys: FLTK's would
// measure text with a font. It edits as a field for a number needs: typing, Backspace,
// Delete, the arrows, Home, End, selection with Shift or the mouse, and Ctrl+A, C, X and V.
class TextField : public Fl_Input {
  public:
    using Fl_Input::Fl_Input;

  protected:
    void draw() override;
    int handle(int event) override;

  private:
    int handleKey();
    int positionAt(int window_x) const;
    int textLeft() const;
    int scroll_px_ = 0;
};

}  // namespace player::fltk
