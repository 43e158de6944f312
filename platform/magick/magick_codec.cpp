// The GraphicsMagick encoder module (see magick_codec_api.h). It reads only a BMP: the program
// checks the header first, and the coder is fixed here, so GraphicsMagick never guesses a
// format from the bytes.
#include <Magick++.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/magick/magick_codec_api.h"

namespace {

void initializeMagickOnce() {
    static std::once_flag once;
    std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int qh_magick_encode_bmp(
    const unsigned char* bmp, std::size_t bmp_size, const QhMagickEncodeRequest* request,
    unsigned char** out, std::size_t* out_size) {
    *out = nullptr;
    *out_size = 0;
    if (bmp == nullptr || request == nullptr || request->coder == nullptr) return 0;
    initializeMagickOnce();
    try {
        Magick::Image image;
        image.quiet(true);  // warnings (an odd header field) are no reason to fail
        image.magick("BMP");
        image.read(Magick::Blob(bmp, bmp_size));
        if (request->quality != 0) image.quality(request->quality);
        if (request->no_interlace) image.interlaceType(Magick::NoInterlace);
        if (request->no_compression) image.compressType(Magick::NoCompression);
        Magick::Blob encoded;
        image.write(&encoded, request->coder);
        if (encoded.length() == 0) return 0;
        auto* buffer = static_cast<unsigned char*>(std::malloc(encoded.length()));
        if (buffer == nullptr) return 0;
        std::memcpy(buffer, encoded.data(), encoded.length());
        *out = buffer;
        *out_size = encoded.length();
        return 1;
    } catch (const Magick::Exception&) {
        return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

extern "C" __attribute__((visibility("default"))) void qh_magick_free(unsigned char* buffer) {
    std::free(buffer);
}
