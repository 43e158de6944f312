// libFuzzer target for the recording reader: whatever the bytes, reading them must end in a
// recording or an error, never in a read or write out of bounds.
//   The first byte picks the way in: 0 a whole file, 1 a data part (blocks + trailer),
//   2 the records of one decompressed block over a small canvas, 3 one compressed block,
//   4 a whole file as the player reads it: located, then block by block, and again from a
//   position half way, which must give the same records as reading on;
//   5 as 4, but a sparse file far past the fuzzer's input sizes: the next 3 bytes give a hole
//   of up to 48 MiB of zero bytes (beyond the longest block a recorder writes) that goes
//   between the first and the second half of the rest.
#include <cstddef>
#include <cstdint>

#include <cstdlib>
#include <vector>

#include "recording/format/block_codec.h"
#include "recording/format/checked_records.h"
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

// Header and spans of each record the checking reader gives from `from` on.
std::vector<platform::Bytes> checkedRecords(const fmt::Recording& recording,
                                            fmt::RecordPosition from,
                                            std::vector<fmt::RecordPosition>* positions) {
    std::vector<platform::Bytes> records;
    fmt::CheckedRecordReader reader(recording, from);
    fmt::RecordView record;
    for (;;) {
        if (positions) positions->push_back(reader.position());
        if (reader.next(record) != fmt::Step::kRecord) break;
        platform::Bytes bytes(record.spans.begin(), record.spans.end());
        bytes.push_back(static_cast<std::uint8_t>(record.pointer_x));
        records.push_back(std::move(bytes));
    }
    return records;
}

void walkChecked(platform::ByteView file) {
    const auto opened = fmt::locateRecording(file);
    if (opened.error != fmt::ReadError::kNone) return;
    std::vector<fmt::RecordPosition> positions;
    const auto records = checkedRecords(opened.recording, {}, &positions);
    if (records.empty()) return;
    const std::size_t half = records.size() / 2;
    const auto rest = checkedRecords(opened.recording, positions[half], nullptr);
    if (!std::equal(rest.begin(), rest.end(), records.begin() + static_cast<std::ptrdiff_t>(half),
                    records.end()))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const platform::ByteView input(data + 1, size - 1);
    switch (data[0] % 6) {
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
        case 3:
            (void)fmt::decompressBlock(input, 1u << 24);
            break;
        case 4:
            walkChecked(input);
            break;
        default: {
            if (input.size() < 3) break;
            const std::size_t hole = (std::size_t{input[0]} | std::size_t{input[1]} << 8 |
                                      std::size_t{input[2]} << 16) *
                                     3;
            const platform::ByteView rest = input.subspan(3);
            platform::Bytes file(rest.size() + hole, 0);  // calloc'd: the hole costs no pages
            const std::size_t half = rest.size() / 2;
            std::copy(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(half), file.begin());
            std::copy(rest.begin() + static_cast<std::ptrdiff_t>(half), rest.end(),
                      file.begin() + static_cast<std::ptrdiff_t>(half + hole));
            walkChecked(file);
        }
    }
    return 0;
}
