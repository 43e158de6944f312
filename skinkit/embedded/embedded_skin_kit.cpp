/*
 * Returns the carried kit library as a byte view that begins at the start symbol and is as long as
 * the end symbol's address minus the start's.
 */
#include "skinkit/embedded/embedded_skin_kit.h"

extern "C" const std::uint8_t qh_embedded_skin_kit_start[];
extern "C" const std::uint8_t qh_embedded_skin_kit_end[];

namespace skinkit {

platform::ByteView embeddedSkinKit() {
    return platform::ByteView(
        qh_embedded_skin_kit_start,
        static_cast<std::size_t>(qh_embedded_skin_kit_end - qh_embedded_skin_kit_start));
}

}  // namespace skinkit
