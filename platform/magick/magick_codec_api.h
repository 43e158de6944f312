// The calls of the GraphicsMagick encoder module. GraphicsMagick brings some thirty libraries
// (HEIF, AV1, JPEG XL, ...) that cost the program a noticeable part of its start-up, yet only
// saving in another format than BMP needs them. So the encoder is a small shared module that the
// program carries as bytes and loads on the first such save (platform/image_converter.cpp).
// Plain C types only: the module and the program meet through dlsym.
#pragma once

#include <cstddef>

extern "C" {

struct QhMagickEncodeRequest {
    const char* coder;   // GraphicsMagick's name of the target format, e.g. "PNG24"
    unsigned quality;    // 0 leaves the coder's default
    int no_compression;  // non-zero: uncompressed (TIFF) or the binary forms (PPM, PGM, PBM)
    int no_interlace;    // non-zero: a baseline, not a progressive, JPEG
};

// Decodes the BMP file bytes and encodes them as request->coder asks. On success returns 1 and
// hands over a buffer of *out_size bytes that the caller gives back to qh_magick_free; on any
// failure returns 0 and leaves *out null.
typedef int (*QhMagickEncodeBmp)(const unsigned char* bmp, std::size_t bmp_size,
                                 const QhMagickEncodeRequest* request, unsigned char** out,
                                 std::size_t* out_size);
typedef void (*QhMagickFree)(unsigned char* buffer);
}

inline constexpr char kQhMagickEncodeBmpName[] = "qh_magick_encode_bmp";
inline constexpr char kQhMagickFreeName[] = "qh_magick_free";
