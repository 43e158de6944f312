// The player's own pictures, drawn at start: the recorded mouse pointer and the pictures of
// the control panel.
#pragma once

#include <QImage>
#include <QPixmap>

namespace player {

// The arrow pointer drawn at the recorded pointer position: 32 x 32 with the arrow, white
// with a black outline, 11 x 19 pixels in the top-left corner; tip (the hot spot) at (0, 0).
QImage cursorPicture();

enum class ButtonPicture { kPause, kPlay, kFast, kPrevious, kNext, kClose };
QPixmap buttonPicture(ButtonPicture which, int size_px);
QPixmap panelBackground(int width_px, int height_px);
QPixmap titleStrip(int width_px, int height_px, bool with_title);

}  // namespace player
