// The player executable that every recording starts with, built into the recorder with
// .incbin from ${PROJECT_BINARY_DIR}/embedded/qinghe-player (rebuilt when the player changes).
#pragma once

#include "platform/bytes.h"

namespace recording {

platform::ByteView embeddedPlayer();

}  // namespace recording
