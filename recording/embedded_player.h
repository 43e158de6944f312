// The player executable built with this program, which the recorder writes at the start of
// every recording so that the file plays itself.
#pragma once

#include "platform/bytes.h"

namespace recording {

platform::ByteView embeddedPlayer();

}  // namespace recording
