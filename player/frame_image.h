// The rebuilt screen (a 24-bit bottom-up BMP snapshot) as a picture to draw.
#pragma once

#include <QImage>

#include "recording/format/records.h"

namespace player {

// A top-down RGB32 copy of the snapshot's pixels, ready to blit. Safe to call on any thread.
QImage frameImage(const std::uint8_t* canvas, const recording::format::ScreenLayout& screen);

}  // namespace player
