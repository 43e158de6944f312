// Writes the seeds of the recording reader's fuzz corpus (tests/fuzz/seeds/recording_reader):
// small valid inputs for each way into the reader, made the way the recorder makes them, so
// that the fuzzer starts from files that get past the separators and the checksums.
//   qh-make-reader-seeds FOLDER
#include <cstdio>
#include <fstream>
#include <string>

#include "recording/format/recording_reader.h"
#include "support/recording_fixtures.h"

namespace {

namespace fmt = recording::format;
using platform::Bytes;
using platform::ByteView;

// The fuzz target's first byte picks the way in: 0 a whole file, 1 a data part, 2 the records
// of one block over a small canvas, 3 one compressed block (after a byte whose lowest bit
// picks format 1 and two bytes giving the screen), 4 a whole file read block by block as the
// player reads it.
bool writeSeed(const std::string& path, std::uint8_t way, ByteView bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.put(static_cast<char>(way));
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const int w = 16, h = 8;  // canvas: 54 + 8 * 48 bytes
    // Three frames in one block, and six in blocks of about two records each.
    const auto one_block =
        testing_support::recordFrames(w, h, testing_support::movingSquareFrames(w, h, 3));
    const auto many_blocks =
        testing_support::recordFrames(w, h, testing_support::movingSquareFrames(w, h, 6), 800);
    const Bytes file = testing_support::assemble(one_block, testing_support::fakePlayer());
    const Bytes blocks_file = testing_support::assemble(many_blocks, testing_support::fakePlayer());
    const fmt::FileParts parts = fmt::splitRecordingFile(blocks_file);
    if (parts.error != fmt::ReadError::kNone || many_blocks.blocks.size() < 2) return 1;

    Bytes records;  // the canvas size as the target reads it, then the records
    records.resize(2);
    platform::writeLe16(records.data(),
                        static_cast<std::uint16_t>(h * platform::bmp::rowStride(w)));
    records.insert(records.end(), one_block.raw_blocks[0].begin(), one_block.raw_blocks[0].end());

    // The same blocks with the pixel filter, and one block of each format on its own.
    auto filtered = many_blocks;
    const fmt::ScreenLayout screen = fmt::layoutFor(w, h);
    for (std::size_t b = 0; b < filtered.blocks.size(); ++b)
        filtered.blocks[b] = fmt::compressBlock(filtered.raw_blocks[b], screen,
                                                fmt::BlockFilter::kPixelResiduals);
    const Bytes filtered_file = testing_support::assemble(filtered, testing_support::fakePlayer());
    const auto blockSeed = [&](bool classic, const Bytes& block) {
        Bytes seed = {static_cast<std::uint8_t>(classic ? 1 : 0), w - 1, h - 1};
        seed.insert(seed.end(), block.begin(), block.end());
        return seed;
    };

    const bool written = writeSeed(folder + "/file_one_block", 0, file) &&
                         writeSeed(folder + "/file_filtered_blocks", 0, filtered_file) &&
                         writeSeed(folder + "/file_filtered_read_by_blocks", 4, filtered_file) &&
                         writeSeed(folder + "/block_filtered", 3, blockSeed(false, filtered.blocks[0])) &&
                         writeSeed(folder + "/block_format1", 3,
                                   blockSeed(true, fmt::compressClassicBlock(one_block.raw_blocks[0]))) &&
                         writeSeed(folder + "/file_many_blocks", 0, blocks_file) &&
                         writeSeed(folder + "/data_part", 1, parts.data) &&
                         writeSeed(folder + "/records", 2, records) &&
                         writeSeed(folder + "/block", 3, blockSeed(false, one_block.blocks[0])) &&
                         writeSeed(folder + "/file_read_by_blocks", 4, blocks_file);
    return written ? 0 : 1;
}
