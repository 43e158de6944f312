/*
 * Returns the player built into the recorder as a view running from the start symbol to the end
 * symbol.
 */
#include "recording/embedded/embedded_player.h"

extern "C" const std::uint8_t qh_embedded_player_start[];
extern "C" const std::uint8_t qh_embedded_player_end[];

namespace recording {

platform::ByteView embeddedPlayer() {
    // The size is the distance between the two symbols.
    return platform::ByteView(
        qh_embedded_player_start,
        static_cast<std::size_t>(qh_embedded_player_end - qh_embedded_player_start));
}

}  // namespace recording
