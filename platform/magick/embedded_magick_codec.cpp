/*
 * Gives the encoder module's bytes, built into the program, as one view.
 */
#include "platform/magick/embedded_magick_codec.h"

extern "C" const std::uint8_t qh_embedded_magick_codec_start[];
extern "C" const std::uint8_t qh_embedded_magick_codec_end[];

namespace platform {

ByteView embeddedMagickCodec() {
    // The length is the distance from the start symbol to the end symbol.
    return ByteView(qh_embedded_magick_codec_start,
                    static_cast<std::size_t>(qh_embedded_magick_codec_end -
                                             qh_embedded_magick_codec_start));
}

}  // namespace platform
