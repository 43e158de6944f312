/*
 * Returns the bytes of the player built into the recorder as one view, from the begin symbol up
 * to, but not including, the end symbol.
 */
#include "recording/embedded_player.h"

#include <cstdint>

// Defined in embedded_player.S around the included file.
extern "C" const std::uint8_t qh_embedded_player_begin[];
extern "C" const std::uint8_t qh_embedded_player_end[];

namespace recording {

platform::ByteView embeddedPlayer() {
    // The length is the distance between the two symbols.
    return platform::ByteView(qh_embedded_player_begin,
                              static_cast<std::size_t>(qh_embedded_player_end -
                                                       qh_embedded_player_begin));
}

}  // namespace recording
