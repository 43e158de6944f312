// The pixel routines applied to drawing panels: each takes its picture as a BMP snapshot,
// works on a copy and makes the result the panel's background picture (shown at the panel's
// size, replacing whatever was drawn on it). The panels are the editor's canvas and the
// adjust dialog's previews.
#pragma once

#include "platform/bytes.h"

namespace platform {
class Canvas;
}

namespace imageproc {

// The colour routines: the adjusted copy of source becomes target's background picture. The
// amount is AdjustAmount(slider_position). A target without pixels shows the copy unchanged.
void AdjustChannel(platform::ByteView source, platform::Canvas& target, int slider_position,
                   int channel_position);
void AdjustBrightness(platform::ByteView source, platform::Canvas& target, int slider_position);
void AdjustContrast(platform::ByteView source, platform::Canvas& target, int slider_position);
void AdjustSaturation(platform::ByteView source, platform::Canvas& target, int slider_position);

// Turns of what the panel shows. A quarter turn exchanges the panel's width and height and
// keeps its left and top; a half turn keeps its size. A panel without pixels stays as it is.
void RotateLeft90(platform::Canvas& panel);
void RotateRight90(platform::Canvas& panel);
void Rotate180(platform::Canvas& panel);

// Mirrors what the panel shows in place: left to right, or top to bottom.
void mirrorLeftToRight(platform::Canvas& panel);
void mirrorTopToBottom(platform::Canvas& panel);

}  // namespace imageproc
