/*
 * Repairs a recording file that has no ending. It finds where the blocks begin and walks forward
 * over the blocks that decompress to whole records within the screen's limits. It then cuts the
 * file right after the last such block and writes a trailer, a separator and the archive text
 * there. completeUnfinishedRecording maps the file read-only just to measure it, unmaps it, then
 * cuts and writes through the same descriptor. oleDateOf turns the last-write time into the
 * trailer's day count.
 */
#include "recording/unfinished_recording.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>

#include "platform/bmp.h"
#include "recording/format/block_codec.h"
#include "recording/format/frame_buffer.h"
#include "recording/format/recording_reader.h"
#include "recording/format/records.h"

namespace recording {

namespace fmt = format;

namespace {

constexpr double kOleDaysBefore1970 = 25569.0;
constexpr double kSecondsPerDay = 86400.0;

// Where the blocks start: after the second "@#$@#$" (the player holds the first). None when
// the file ends before that.
std::optional<std::size_t> dataStart(fmt::ByteView file) {
    const std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
    const std::size_t first = text.find(fmt::kFileSeparatorText);
    if (first == std::string_view::npos) return std::nullopt;
    // The second search starts past the whole first separator, so a match overlapping the first
    // cannot count as the second.
    const std::size_t second = text.find(fmt::kFileSeparatorText, first + fmt::kSeparatorSize);
    if (second == std::string_view::npos) return std::nullopt;
    return second + fmt::kSeparatorSize;
}

struct KeptBlocks {
    std::size_t bytes = 0;  // from the data start, each block with its "||||||"
    std::int32_t frame_count = 0;
};

// The whole blocks from the start of region: each ended by its separator, decompressing
// within the screen's buffer size to records that all lie inside the screen.
KeptBlocks wholeBlocks(fmt::ByteView region, std::int32_t width_px, std::int32_t height_px) {
    const fmt::ScreenLayout layout = fmt::layoutFor(width_px, height_px);
    const std::size_t max_block = fmt::frameBufferCapacity(width_px, height_px);
    KeptBlocks kept;
    fmt::ByteView block;
    // Each block is looked for at kept.bytes, so the walk only moves past blocks already accepted;
    // any result other than kFound ends it.
    while (fmt::findBlockAt(region, kept.bytes, fmt::maxStoredBlockBytes(max_block), block) ==
           fmt::BlockFind::kFound) {
        const std::optional<fmt::Bytes> records = fmt::decompressBlock(block, max_block);
        if (!records) break;
        fmt::RecordCursor cursor(*records, layout.canvas_bytes);
        fmt::RecordView record;
        std::int32_t count = 0;
        fmt::Step step;
        while ((step = cursor.next(record)) == fmt::Step::kRecord) ++count;
        // A block whose records stop short of a clean end, or that holds no record at all, ends
        // the walk; it and everything after it are dropped.
        if (step != fmt::Step::kEnd || count == 0) break;
        kept.frame_count += count;
        kept.bytes += block.size() + fmt::kSeparatorSize;
    }
    return kept;
}

// Returns 0 or an errno. A write reporting zero bytes would loop forever, so it is taken as a full
// disk (ENOSPC); EINTR retries at the same offset.
int writeAllAt(int fd, fmt::ByteView bytes, off_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                   offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return ENOSPC;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace

double oleDateOf(std::time_t when) {
    struct tm local {};
    if (!::localtime_r(&when, &local)) return 0;
    // Local seconds (UTC plus the zone's offset) become days, then shift to the trailer's day
    // zero. Example: when = 86400 with tm_gmtoff = 3600 gives 90000 / 86400 + 25569 = 25570.0417.
    // A failed conversion gives 0.
    return static_cast<double>(when + local.tm_gmtoff) / kSecondsPerDay + kOleDaysBefore1970;
}

CompletedRecording completeUnfinishedRecording(int fd, std::int32_t width_px,
                                               std::int32_t height_px, std::time_t finished_at) {
    CompletedRecording result;
    if (!fmt::isRecordableScreen(width_px, height_px)) return result;
    struct stat status {};
    // A failed fstat or an empty file returns completed false with error 0, and nothing is read or
    // changed.
    if (::fstat(fd, &status) != 0 || status.st_size <= 0) return result;
    const auto size = static_cast<std::size_t>(status.st_size);
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED) {
        result.error = errno;
        return result;
    }
    const fmt::ByteView file(static_cast<const std::uint8_t*>(mapped), size);
    const std::optional<std::size_t> start = dataStart(file);
    KeptBlocks kept;
    if (start) kept = wholeBlocks(file.subspan(*start), width_px, height_px);
    ::munmap(mapped, size);
    // Without a whole block nothing was recorded that could be kept.
    if (!start || kept.bytes == 0) return result;

    fmt::RecordingTrailer trailer;
    trailer.frame_count = kept.frame_count;
    trailer.finishing_time = oleDateOf(finished_at);
    platform::bmp::writeHeader(trailer.screen_header.data(), width_px, height_px);
    // The ending is the trailer, a separator and the archive text, written in one piece right
    // after the last kept block.
    fmt::Bytes ending;
    const auto trailer_bytes = fmt::encodeTrailer(trailer);
    ending.insert(ending.end(), trailer_bytes.begin(), trailer_bytes.end());
    ending.insert(ending.end(), fmt::kFileSeparatorText,
                  fmt::kFileSeparatorText + fmt::kSeparatorSize);
    ending.insert(ending.end(), fmt::kArchiveText.begin(), fmt::kArchiveText.end());

    // Example: data starting at 5000 with kept blocks of 300 and 200 bytes (separators included)
    // gives end = 5500; a torn block after that is cut off.
    const auto end = static_cast<off_t>(*start + kept.bytes);
    if (::ftruncate(fd, end) != 0) {
        result.error = errno;
        return result;
    }
    result.error = writeAllAt(fd, ending, end);
    // EINVAL from fsync (a file that cannot be synchronised) is not counted as a failure.
    if (result.error == 0 && ::fsync(fd) != 0 && errno != EINVAL) result.error = errno;
    result.completed = result.error == 0;
    result.frame_count = kept.frame_count;
    return result;
}

}  // namespace recording
