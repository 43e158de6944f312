// The GraphicsMagick encoder module that the program loads on its first converted save, built
// into the program with .incbin from ${PROJECT_BINARY_DIR}/embedded/qh-magick-codec.so.
#pragma once

#include "platform/bytes.h"

namespace platform {

ByteView embeddedMagickCodec();

}  // namespace platform
