// Frame blocks: a run of whole records, compressed with zstd and then escaped so that the
// block can never contain '@' or '|' -- and therefore neither separator, "@#$@#$" nor
// "||||||". The escaping (docs/recording-format.md):
//   '@'  (0x40) -> 0x7E 0x01
//   '|'  (0x7C) -> 0x7E 0x02
//   0x7E        -> 0x7E 0x03
// every other byte stands for itself.
#pragma once

#include <cstddef>
#include <optional>

#include "platform/bytes.h"

namespace recording::format {

using platform::Bytes;
using platform::ByteView;

inline constexpr int kCompressionLevel = 1;  // zstd; fast enough for the recorder's thread
inline constexpr std::uint8_t kEscapeByte = 0x7E;

Bytes escapeBlockBytes(ByteView raw);
// nullopt for a dangling escape byte or an unknown escape code.
std::optional<Bytes> unescapeBlockBytes(ByteView escaped);

// compress + escape. Throws std::runtime_error when zstd fails (only on memory exhaustion).
Bytes compressBlock(ByteView records, int level = kCompressionLevel);

// The largest stored (compressed and escaped) block that records of at most max_bytes can give:
// the compressor's worst case with every byte escaped. A reader looks no further for the end
// of a block.
std::size_t maxStoredBlockBytes(std::size_t max_bytes);

// Working memory of one decompressBlock call besides the block it returns: the pieces it
// unescapes into and the decompressor's own state.
std::size_t blockDecodeWorkingBytes();

// unescape + decompress. nullopt when the block is not one well-formed zstd frame or would
// decompress to more than max_bytes, and when the block's bytes cannot be read (a mapped file
// that shrank). The block is unescaped piece by piece straight into the decompressor, so the
// only large buffer is the decompressed block (at most max_bytes + 1 bytes).
std::optional<Bytes> decompressBlock(ByteView block, std::size_t max_bytes);
// The same into a buffer the caller keeps from block to block: the block is its first bytes,
// as many as the result says. The buffer grows to the largest block so far and never shrinks.
std::optional<std::size_t> decompressBlockInto(ByteView block, std::size_t max_bytes,
                                               Bytes& buffer);

}  // namespace recording::format
