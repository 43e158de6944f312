// Fixed numbers of the recording file: its separators, the sizes of its records and of the
// recorder's frame buffer. A recording file is
//   player bytes | "@#$@#$" | (block "||||||")* | trailer (66) | "@#$@#$" | archive
// (see docs/recording-format.md).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace recording::format {

// Separates the player from the data and the data from the archive. The player executable
// holds these bytes exactly once: its reader looks for them.
inline constexpr char kFileSeparatorText[] = "@#$@#$";
// Follows every compressed frame block.
inline constexpr char kBlockSeparatorText[] = "||||||";
inline constexpr std::size_t kSeparatorSize = 6;

inline constexpr std::size_t kTrailerSize = 66;
inline constexpr std::size_t kRecordHeaderSize = 10;
inline constexpr std::size_t kSpanHeaderSize = 6;
inline constexpr std::size_t kScreenHeaderSize = 54;  // BMP file + information header

// The recorder's frame buffer holds at least this many bytes. A span is appended only when
// write offset + span length + 16 <= capacity (its 6-byte head plus the 10-byte header of the
// record after it); otherwise the closed records are flushed first.
inline constexpr std::size_t kClassicFrameBufferSize = 16'000'000;
inline constexpr std::size_t kFlushReserve = kSpanHeaderSize + kRecordHeaderSize;

// Span lengths and span counts are 16-bit fields: a row of a recordable screen holds at most
// 32,767 pixel bytes, and a record at most 32,767 spans (one per row).
inline constexpr std::int32_t kMaxScreenWidthPx = 32767 / 3;  // 10,922
inline constexpr std::int32_t kMaxScreenHeightPx = 32767;

// The reader refuses screens whose snapshot would be larger than this (8K x 8K fits).
inline constexpr std::size_t kMaxCanvasBytes = std::size_t{512} << 20;

// The last part of every recording: a short text of our own naming the program and the
// format. It contains neither separator, and its fixed length lets the reader find the end
// of the data from the end of the file. Recordings are written in format 2 (blocks with a
// filter mark); the first recordings, format 1, are still read.
inline constexpr std::string_view kArchiveText = "QingHe recording, format 2\n";
inline constexpr std::string_view kClassicArchiveText = "QingHe recording, format 1\n";
static_assert(kArchiveText.size() == kClassicArchiveText.size());

}  // namespace recording::format
