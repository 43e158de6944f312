// Whether a JPEG or GIF file reaches its own end. Qt decodes a JPEG or GIF that is cut short
// into a whole-sized picture whose missing part is grey or background, with no error; the
// editor refuses such a file rather than show made-up pixels. These walk the file's marker
// or block structure only (no decoding). Pure functions over bytes; no Qt here.
#pragma once

#include "platform/bytes.h"

namespace imageproc {

// The file starts like a JPEG (FF D8 FF) or a GIF ("GIF87a", "GIF89a").
bool looksLikeJpeg(platform::ByteView file);
bool looksLikeGif(platform::ByteView file);

// Its segments, and the coded data after each start of scan, lead to the end-of-image
// marker (FF D9) inside the file.
bool jpegReachesItsEnd(platform::ByteView file);

// Its colour tables, extensions and images (each with its data sub-blocks up to the empty
// one) lead to the trailer byte (0x3B) inside the file.
bool gifReachesItsEnd(platform::ByteView file);

}  // namespace imageproc
