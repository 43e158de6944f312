// Filter 1 of a stored block (docs/recording-format.md, "Filter 1"): the bytes of every span
// are replaced by residuals of colour-transformed pixels, so that a photographic picture
// compresses to about two thirds. Each whole pixel (blue, green, red) of a span is predicted
// from the pixel above it, in the same record's span of the row below in the snapshot (the
// span stored just before it), where that span covers it, and otherwise from the pixel to its
// left in the same span (the first pixel from zero). The residual d = pixel - prediction
// (bytewise, modulo 256) is stored as (d.blue - d.green, d.green, d.red - d.green). Bytes of a
// pixel cut by a span's ends stay as they are. Records and span heads are left unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

#include "recording/format/records.h"

namespace recording::format {

// Writes the filtered records (records.size() bytes) to out. False, with out unspecified,
// when the records do not parse or a span leaves the pixel bytes of its row: such records can
// only be stored unfiltered.
bool filterSpans(ByteView records, const ScreenLayout& screen, std::uint8_t* out);

// Undoes filterSpans in place. False when the records do not parse or a span leaves the pixel
// bytes of its row (a damaged block).
bool unfilterSpans(std::uint8_t* records, std::size_t size, const ScreenLayout& screen);

}  // namespace recording::format
