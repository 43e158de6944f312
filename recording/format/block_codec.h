// Frame blocks: a run of whole records, compressed with zstd and then escaped so that the
// block can never contain '@' or '|' -- and therefore neither separator, "@#$@#$" nor
// "||||||". In format 2 the frame holds the records followed by a one-byte filter mark: 0 for
// the records as they are, 1 for records whose span bytes were replaced by pixel residuals
// (span_filter.h); format 1 (the first recordings) holds the records alone. The escaping (docs/recording-format.md):
//   '@'  (0x40) -> 0x7E 0x01
//   '|'  (0x7C) -> 0x7E 0x02
//   0x7E        -> 0x7E 0x03
// every other byte stands for itself.
#pragma once

#include <cstddef>
#include <optional>

#include "platform/bytes.h"
#include "recording/format/records.h"

namespace recording::format {

using platform::Bytes;
using platform::ByteView;

inline constexpr int kCompressionLevel = 1;  // zstd; fast enough for the recorder's thread
inline constexpr std::uint8_t kEscapeByte = 0x7E;

// The block formats: 1, an escaped zstd frame of the records; 2, an escaped zstd frame of the
// records and a filter mark, whose window covers the whole block, with long-distance matching.
inline constexpr int kClassicBlockFormat = 1;
inline constexpr int kMarkedBlockFormat = 2;

enum class BlockFilter : std::uint8_t {
    kRecords = 0,         // the records as they are
    kPixelResiduals = 1,  // span bytes replaced by residuals of transformed pixels
};

// What a reader needs to decode a recording's blocks: their format, the screen (filter 1
// works on its rows) and the largest decompressed block it accepts.
struct BlockCoding {
    int format = kMarkedBlockFormat;
    ScreenLayout screen;
    std::size_t max_bytes = 0;
};

Bytes escapeBlockBytes(ByteView raw);
// nullopt for a dangling escape byte or an unknown escape code.
std::optional<Bytes> unescapeBlockBytes(ByteView escaped);

// A format-2 block: filter, compress, escape. Without a filter given, filter 1 is taken when
// samples of the block compress clearly better with it (photographic pictures) and the records
// allow it. Throws std::runtime_error when zstd fails (only on memory exhaustion).
Bytes compressBlock(ByteView records, const ScreenLayout& screen,
                    std::optional<BlockFilter> filter = std::nullopt);
// A format-1 block, as the first recordings were written (compress + escape).
Bytes compressClassicBlock(ByteView records, int level = kCompressionLevel);

// The largest stored (compressed and escaped) block that records of at most max_bytes can give:
// the compressor's worst case with every byte escaped. A reader looks no further for the end
// of a block.
std::size_t maxStoredBlockBytes(std::size_t max_bytes);

// Working memory of one decompressBlock call besides the block it returns: the pieces it
// unescapes into and the decompressor's own state.
std::size_t blockDecodeWorkingBytes();

// unescape + decompress (+ unfilter). nullopt when the block is not one well-formed zstd frame,
// would decompress to more than coding.max_bytes of records, has (in format 2) no known filter
// mark or a filter that cannot be undone, and when the block's bytes cannot be read (a mapped file
// that shrank). The block is unescaped piece by piece straight into the decompressor and
// unfiltered in place, so the only large buffer is the decompressed block (at most
// max_bytes + 2 bytes). `filter`, when given, receives a format-2 block's filter.
std::optional<Bytes> decompressBlock(ByteView block, const BlockCoding& coding,
                                     BlockFilter* filter = nullptr);
// The same into a buffer the caller keeps from block to block: the records are its first bytes,
// as many as the result says. The buffer grows to the largest block so far and never shrinks.
std::optional<std::size_t> decompressBlockInto(ByteView block, const BlockCoding& coding,
                                               Bytes& buffer, BlockFilter* filter = nullptr);

}  // namespace recording::format
