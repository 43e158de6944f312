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

// unescape + decompress. nullopt when the block is not one well-formed zstd frame or would
// decompress to more than max_bytes.
std::optional<Bytes> decompressBlock(ByteView block, std::size_t max_bytes);

}  // namespace recording::format
