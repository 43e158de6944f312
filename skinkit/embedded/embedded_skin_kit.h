// The skin kit library that the program writes beside itself when it is missing, built into
// the program with .incbin from ${PROJECT_BINARY_DIR}/embedded/qh-skinkit.so (rebuilt when the
// kit changes).
#pragma once

#include "platform/bytes.h"

namespace skinkit {

platform::ByteView embeddedSkinKit();

}  // namespace skinkit
