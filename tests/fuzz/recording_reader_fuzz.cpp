// libFuzzer target for the recording reader: whatever the bytes, reading them must end in a
// recording or an error, never in a read or write out of bounds.
//   The first byte picks the way in: 0 a whole file, 1 a data part (blocks + trailer),
//   2 the records of one decompressed block over a small canvas, 3 one compressed block.
#include <cstddef>
#include <cstdint>

#include "recording/format/block_codec.h"
#include "recording/format/recording_reader.h"

namespace {

namespace fmt = recording::format;

// The fuzzer's own memory limit is what the reader's limits are checked against; canvases
// past this size are walked without being painted, to keep the runs fast.
constexpr std::size_t kPaintedCanvasLimit = 32u << 20;

void walk(const fmt::Recording& recording) {
    platform::Bytes canvas;
    if (recording.screen.canvas_bytes <= kPaintedCanvasLimit) canvas = fmt::blankCanvas(recording);
    fmt::RecordStream stream(recording);
    fmt::RecordView record;
    while (stream.next(record) == fmt::Step::kRecord) {
        if (!canvas.empty()) fmt::applyRecord(record, canvas.data());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const platform::ByteView input(data + 1, size - 1);
    switch (data[0] % 4) {
        case 0: {
            const auto opened = fmt::openRecording(input);
            if (opened.error == fmt::ReadError::kNone) walk(opened.recording);
            break;
        }
        case 1: {
            const auto opened = fmt::readDataPart(input);
            if (opened.error == fmt::ReadError::kNone) walk(opened.recording);
            break;
        }
        case 2: {
            if (input.size() < 2) break;
            const std::size_t canvas_bytes = 54 + platform::readLe16(input.data()) % 4096;
            platform::Bytes canvas(canvas_bytes, 0);
            fmt::RecordCursor cursor(input.subspan(2), canvas_bytes);
            fmt::RecordView record;
            while (cursor.next(record) == fmt::Step::kRecord)
                fmt::applyRecord(record, canvas.data());
            break;
        }
        default:
            (void)fmt::decompressBlock(input, 1u << 24);
    }
    return 0;
}
