// Figures of one recording's blocks for bench/recording_size.py: its data size against the
// same records stored as format 1 (the blocks of the recorder before format 2), the time to
// compress and to decode each block both ways (decoding: the best of three per block, the worst
// block reported), the filters chosen, and, on request, every
// recorded frame as raw top-down BGR pixels for ffmpeg to encode exactly the recorded frames.
//   qh-recording-stats FILE [FRAMES_OUT|-]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "recording/format/block_codec.h"
#include "recording/format/recording_reader.h"

namespace fmt = recording::format;
using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A block's decode time: the best of three, so that a busy machine's stalls do not count.
double decodeMs(platform::ByteView block, const fmt::BlockCoding& coding) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        if (!fmt::decompressBlock(block, coding)) return -1;
        best = std::min(best, msSince(start));
    }
    return best;
}

// The canvas's pixel rows, top row first, without the rows' zero fill.
void writeFrame(std::FILE* out, const platform::Bytes& canvas, const fmt::ScreenLayout& screen) {
    const std::size_t pixel_bytes = static_cast<std::size_t>(screen.width_px) * 3;
    for (std::int32_t row = screen.height_px - 1; row >= 0; --row)
        std::fwrite(canvas.data() + 54 + static_cast<std::size_t>(row) * screen.row_bytes, 1,
                    pixel_bytes, out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [FRAMES_OUT|-]\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const platform::Bytes file((std::istreambuf_iterator<char>(in)), {});
    const fmt::OpenedRecording opened = fmt::openRecording(file);
    if (opened.error != fmt::ReadError::kNone) {
        std::fprintf(stderr, "not a sound recording\n");
        return 1;
    }
    const fmt::Recording& recording = opened.recording;
    std::FILE* frames_out = nullptr;
    if (argc > 2) frames_out = std::strcmp(argv[2], "-") == 0 ? stdout : std::fopen(argv[2], "wb");
    std::FILE* report = frames_out == stdout ? stderr : stdout;

    std::size_t stored = 0, classic = 0, records_bytes = 0, filtered_blocks = 0;
    double decode_worst_ms = 0, classic_decode_worst_ms = 0, encode_ms = 0, classic_encode_ms = 0;
    const fmt::BlockCoding classic_coding{fmt::kClassicBlockFormat, recording.screen,
                                          recording.max_block_bytes};
    platform::Bytes canvas = fmt::blankCanvas(recording);
    std::int32_t frames = 0;
    for (const platform::ByteView block : recording.blocks) {
        stored += block.size() + fmt::kSeparatorSize;
        fmt::BlockFilter filter{};
        const auto records = fmt::decompressBlock(block, recording.blockCoding(), &filter);
        decode_worst_ms = std::max(decode_worst_ms, decodeMs(block, recording.blockCoding()));
        if (!records) {
            std::fprintf(stderr, "a block does not decode\n");
            return 1;
        }
        records_bytes += records->size();
        filtered_blocks += filter == fmt::BlockFilter::kPixelResiduals;

        auto start = Clock::now();
        const platform::Bytes again = fmt::compressBlock(*records, recording.screen);
        encode_ms += msSince(start);
        start = Clock::now();
        const platform::Bytes old = fmt::compressClassicBlock(*records);
        classic_encode_ms += msSince(start);
        classic += old.size() + fmt::kSeparatorSize;
        const auto old_records = fmt::decompressBlock(old, classic_coding);
        classic_decode_worst_ms = std::max(classic_decode_worst_ms, decodeMs(old, classic_coding));
        if (!old_records || *old_records != *records ||
            (recording.block_format == fmt::kMarkedBlockFormat && again.size() != block.size())) {
            std::fprintf(stderr, "the blocks do not round-trip\n");
            return 1;
        }
        if (frames_out) {
            fmt::RecordCursor cursor(*records, recording.screen.canvas_bytes);
            fmt::RecordView record;
            while (cursor.next(record) == fmt::Step::kRecord) {
                fmt::applyRecord(record, canvas.data());
                writeFrame(frames_out, canvas, recording.screen);
                ++frames;
            }
        }
    }
    if (frames_out && frames_out != stdout) std::fclose(frames_out);
    std::fprintf(report,
                 "width %d\nheight %d\nframes %d\nblocks %zu\nfiltered_blocks %zu\n"
                 "records_bytes %zu\ndata_bytes %zu\nclassic_data_bytes %zu\n"
                 "encode_ms %.1f\nclassic_encode_ms %.1f\ndecode_worst_ms %.2f\n"
                 "classic_decode_worst_ms %.2f\n",
                 recording.screen.width_px, recording.screen.height_px,
                 recording.trailer.frame_count, recording.blocks.size(), filtered_blocks,
                 records_bytes, stored + fmt::kTrailerSize, classic + fmt::kTrailerSize, encode_ms,
                 classic_encode_ms, decode_worst_ms, classic_decode_worst_ms);
    return 0;
}
