// Damaged and foreign files: the reader says so, and never reads or writes out of bounds
// (the sanitizer build runs these same tests).
#include "recording/format/recording_reader.h"

#include <gtest/gtest.h>

#include <random>

#include "support/recording_fixtures.h"

namespace {

namespace fmt = recording::format;
using platform::Bytes;
using platform::ByteView;
using testing_support::fakePlayer;

constexpr int kW = 8, kH = 4;  // canvas: 54 + 4 * 24 = 150 bytes

// Copies the characters as they are, with no terminator, so `bytesOf(fmt::kArchiveText)` is
// exactly the archive text.
Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// A record written byte by byte, so that it can say anything.
struct RawRecord {
    // Header and spans are appended in call order. Nothing ties the header's span count to the
    // spans that follow, which lets a case claim more spans than it carries.
    Bytes bytes;
    // Writes a 10-byte little-endian record header: x (2 bytes), y (2), delay in ms (4), span
    // count (2). Signed values are cast to unsigned, so a span count of -2 is stored as 0xFFFE.
    RawRecord& header(std::int16_t span_count, std::int16_t x = 0, std::int16_t y = 0,
                      std::int32_t delay = 100) {
        const std::size_t at = bytes.size();
        bytes.resize(at + 10);
        platform::writeLe16(&bytes[at], static_cast<std::uint16_t>(x));
        platform::writeLe16(&bytes[at + 2], static_cast<std::uint16_t>(y));
        platform::writeLe32(&bytes[at + 4], static_cast<std::uint32_t>(delay));
        platform::writeLe16(&bytes[at + 8], static_cast<std::uint16_t>(span_count));
        return *this;
    }
    // Writes a 6-byte span head, position (4 bytes) and length (2), then data_bytes bytes of 0x77.
    // Because data_bytes is separate from length, a span can claim 100 bytes while carrying 10.
    RawRecord& span(std::int32_t position, std::int16_t length, std::size_t data_bytes) {
        const std::size_t at = bytes.size();
        bytes.resize(at + 6 + data_bytes, 0x77);
        platform::writeLe32(&bytes[at], static_cast<std::uint32_t>(position));
        platform::writeLe16(&bytes[at + 4], static_cast<std::uint16_t>(length));
        return *this;
    }
    // Carries as many data bytes as the length says. A negative length carries none, so span(55,
    // 0) and span(55, -3) differ only in their head.
    RawRecord& span(std::int32_t position, std::int16_t length) {
        return span(position, length, static_cast<std::size_t>(std::max<int>(length, 0)));
    }
};

// The trailer's screen is described by the BMP header written for w by h. A negative h (top-down)
// or a zero w go in as given, for the screen cases to refuse.
fmt::RecordingTrailer trailerFor(std::int32_t frame_count, int w = kW, int h = kH) {
    fmt::RecordingTrailer trailer;
    trailer.frame_count = frame_count;
    platform::bmp::writeHeader(trailer.screen_header.data(), w, h);
    return trailer;
}

// Each raw block is compressed with the layout read back from the trailer. When that header gives
// no layout, the default layout is used, so a bad screen still yields a file and only the reader
// has to refuse it.
Bytes fileOf(const std::vector<Bytes>& raw_blocks, const fmt::RecordingTrailer& trailer) {
    std::vector<Bytes> blocks;
    for (const Bytes& raw : raw_blocks)
        blocks.push_back(fmt::compressBlock(raw, fmt::screenLayoutOf(trailer).value_or(fmt::ScreenLayout{})));
    return fmt::assembleRecording(fakePlayer(), blocks, trailer);
}

// The file with its data part replaced by the given bytes.
Bytes fileWithData(const Bytes& data) {
    Bytes file = fakePlayer();
    for (const Bytes& part :
         {bytesOf("@#$@#$"), data, bytesOf("@#$@#$"), bytesOf(fmt::kArchiveText)})
        file.insert(file.end(), part.begin(), part.end());
    return file;
}

// The encoded trailer is copied into `Bytes` so that cases can append it after their own block
// bytes.
Bytes trailerBytes(const fmt::RecordingTrailer& trailer) {
    const auto t = fmt::encodeTrailer(trailer);
    return Bytes(t.begin(), t.end());
}

// Opens, validates, and (when both pass) rebuilds the last frame; the first error wins.
fmt::ReadError readAll(const Bytes& file) {
    const auto opened = fmt::openRecording(file);
    if (opened.error != fmt::ReadError::kNone) return opened.error;
    if (const auto error = fmt::validateRecords(opened.recording); error != fmt::ReadError::kNone)
        return error;
    // An accepted file must also rebuild. A failed rebuild is reported here but still returns
    // kNone, so the case's expected error is compared on its own.
    EXPECT_TRUE(fmt::rebuildScreen(opened.recording, opened.recording.trailer.frame_count));
    return fmt::ReadError::kNone;
}

// One parameter: `make` builds the file bytes afresh each time the test runs, and `expected` is
// what `readAll` must return.
struct FileCase {
    const char* name;
    std::function<Bytes()> make;
    fmt::ReadError expected;
};

// Lets gtest print a failing parameter by its name rather than by its bytes.
void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

class DamagedFiles : public ::testing::TestWithParam<FileCase> {};

TEST_P(DamagedFiles, AreRefusedWithTheRightError) {
    EXPECT_EQ(readAll(GetParam().make()), GetParam().expected);
}

const fmt::ReadError kNotARecording = fmt::ReadError::kNotARecording;
const fmt::ReadError kDamaged = fmt::ReadError::kDamaged;
const fmt::ReadError kFine = fmt::ReadError::kNone;

// One span of 24 bytes, a full pixel row of the 8-pixel canvas. Position 55 is taken here as the
// first pixel byte: span_into_header refuses 54, and span_ends_at_canvas_end accepts 147 with 4
// bytes. Both fit a position p standing for canvas byte p-1.
Bytes oneGoodRecord() {
    return RawRecord{}.header(1).span(55, 24).bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFiles,
    ::testing::Values(
        // Not a recording at all.
        FileCase{"player_alone", [] { return fakePlayer(); }, kNotARecording},
        FileCase{"empty_file", [] { return Bytes{}; }, kNotARecording},
        FileCase{"text_file", [] { return bytesOf("just some text @#$ @#$"); }, kNotARecording},
        FileCase{"archive_cut_short",
                 [] {
                     // Dropping the last byte leaves the archive text incomplete, so the file is
                     // not recognised at all rather than damaged.
                     Bytes f = fileOf({}, trailerFor(0));
                     f.pop_back();
                     return f;
                 },
                 kNotARecording},
        FileCase{"no_second_separator",
                 [] {
                     // Removes six bytes, a separator's length, ending 27 bytes before the end of
                     // a file that holds no blocks.
                     Bytes f = fileOf({}, trailerFor(0));
                     f.erase(f.end() - 33, f.end() - 27);
                     return f;
                 },
                 kNotARecording},
        // The data part does not hold together.
        FileCase{"trailer_too_short", [] { return fileWithData(Bytes(65, 0)); }, kDamaged},
        FileCase{"block_without_separator",
                 [] {
                     // The compressed block runs straight into the trailer, without the six bars
                     // that end a block.
                     Bytes d = fmt::compressBlock(oneGoodRecord(), {}, fmt::BlockFilter::kRecords);
                     Bytes t = trailerBytes(trailerFor(1));
                     d.insert(d.end(), t.begin(), t.end());
                     return fileWithData(d);
                 },
                 kDamaged},
        FileCase{"empty_block",
                 [] {
                     // Six bars with nothing before them frame a block of zero bytes.
                     Bytes d = bytesOf("||||||");
                     Bytes t = trailerBytes(trailerFor(0));
                     d.insert(d.end(), t.begin(), t.end());
                     return fileWithData(d);
                 },
                 kDamaged},
        FileCase{"block_not_compressed",
                 [] {
                     // "hello" is framed as a block but is no compressed block.
                     Bytes d = bytesOf("hello||||||");
                     Bytes t = trailerBytes(trailerFor(0));
                     d.insert(d.end(), t.begin(), t.end());
                     return fileWithData(d);
                 },
                 kDamaged},
        FileCase{"seven_bars",
                 [] {
                     // A seventh bar shifts every later byte by one.
                     Bytes d = fmt::compressBlock(oneGoodRecord(), {}, fmt::BlockFilter::kRecords);
                     Bytes bars = bytesOf("|||||||");
                     Bytes t = trailerBytes(trailerFor(1));
                     d.insert(d.end(), bars.begin(), bars.end());
                     d.insert(d.end(), t.begin(), t.end());
                     return fileWithData(d);
                 },
                 kDamaged},
        FileCase{"screen_32_bits",
                 [] {
                     auto t = trailerFor(0);
                     // Offset 28 of a BMP header is its bits-per-pixel field. The canvas
                     // arithmetic (24 bytes per 8-pixel row) assumes 24.
                     platform::writeLe16(&t.screen_header[28], 32);
                     return fileOf({}, t);
                 },
                 kDamaged},
        FileCase{"screen_zero_wide", [] { return fileOf({}, trailerFor(0, 0, 4)); }, kDamaged},
        FileCase{"screen_top_down", [] { return fileOf({}, trailerFor(0, 8, -4)); }, kDamaged},
        FileCase{"screen_enormous", [] { return fileOf({}, trailerFor(0, 65535, 65535)); },
                 kDamaged},
        FileCase{"frame_count_negative", [] { return fileOf({}, trailerFor(-1)); }, kDamaged},
        // Records that do not hold together.
        FileCase{"record_header_cut", [] { return fileOf({Bytes(6, 0)}, trailerFor(1)); },
                 kDamaged},
        FileCase{"span_head_cut",
                 [] {
                     // The header promises one span but only 3 of its 6 head bytes follow.
                     Bytes r = RawRecord{}.header(1).bytes;
                     r.resize(r.size() + 3);
                     return fileOf({r}, trailerFor(1));
                 },
                 kDamaged},
        FileCase{
            "span_data_past_block",
            [] { return fileOf({RawRecord{}.header(1).span(55, 100, 10).bytes}, trailerFor(1)); },
            kDamaged},
        FileCase{"more_spans_than_written",
                 [] { return fileOf({RawRecord{}.header(2).span(55, 3).bytes}, trailerFor(1)); },
                 kDamaged},
        FileCase{"span_into_header",
                 [] { return fileOf({RawRecord{}.header(1).span(54, 3).bytes}, trailerFor(1)); },
                 kDamaged},
        FileCase{"span_position_negative",
                 [] { return fileOf({RawRecord{}.header(1).span(-20, 3).bytes}, trailerFor(1)); },
                 kDamaged},
        FileCase{"span_past_canvas",
                 [] { return fileOf({RawRecord{}.header(1).span(148, 4).bytes}, trailerFor(1)); },
                 kDamaged},
        FileCase{"span_far_past_canvas",
                 [] {
                     // 0x7FFFFFF0 plus 30 exceeds 2^31-1, so an end computed by adding the two in
                     // 32 bits would wrap. The case must still be damage.
                     return fileOf({RawRecord{}.header(1).span(0x7FFFFFF0, 30).bytes},
                                   trailerFor(1));
                 },
                 kDamaged},
        FileCase{"span_length_zero",
                 [] { return fileOf({RawRecord{}.header(1).span(55, 0).bytes}, trailerFor(1)); },
                 kDamaged},
        FileCase{
            "span_length_negative",
            [] { return fileOf({RawRecord{}.header(1).span(55, -3, 8).bytes}, trailerFor(1)); },
            kDamaged},
        FileCase{"fewer_records_than_counted",
                 [] { return fileOf({oneGoodRecord()}, trailerFor(2)); }, kDamaged},
        FileCase{"more_records_than_counted",
                 [] {
                     // The same records as records_in_two_blocks below, but in one block, with a
                     // count of 1 instead of 2.
                     return fileOf({oneGoodRecord(), oneGoodRecord()}, trailerFor(1));
                 },
                 kDamaged},
        FileCase{"block_larger_than_any_recorder_writes",
                 [] { return fileOf({Bytes(fmt::kClassicFrameBufferSize + 1, 0)}, trailerFor(1)); },
                 kDamaged},
        // Edge cases that are fine.
        FileCase{"span_ends_at_canvas_end",
                 [] { return fileOf({RawRecord{}.header(1).span(147, 4).bytes}, trailerFor(1)); },
                 kFine},
        FileCase{"negative_span_count_means_none",
                 [] { return fileOf({RawRecord{}.header(-2).bytes}, trailerFor(1)); }, kFine},
        FileCase{"empty_record_block", [] { return fileOf({Bytes{}}, trailerFor(0)); }, kFine},
        FileCase{"records_in_two_blocks",
                 [] {
                     return fileOf({oneGoodRecord(), oneGoodRecord()}, trailerFor(2));
                 },
                 kFine}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DamagedFilesRandom, MutatedRecordingsAreCaughtOrHarmless) {
    // A 3000-byte buffer gives several blocks, so mutations can land in any of them or between
    // them.
    const auto made = testing_support::recordFrames(
        24, 16, testing_support::movingSquareFrames(24, 16, 40), 3'000);
    const Bytes good = testing_support::assemble(made, fakePlayer());
    const auto good_opened = fmt::openRecording(good);
    ASSERT_EQ(good_opened.error, fmt::ReadError::kNone);
    const auto rebuilt = fmt::rebuildScreen(good_opened.recording, made.frame_count);
    ASSERT_TRUE(rebuilt.has_value());
    const Bytes& good_last = *rebuilt;
    // Data starts after the player and the 6-byte separator that follows it.
    const std::size_t data_start = fakePlayer().size() + 6;
    // Blocks end before the 66-byte trailer, its 6-byte separator and the archive text.
    const std::size_t blocks_end = good.size() - fmt::kArchiveText.size() - 6 - 66;

    std::mt19937 random(1234);
    int caught = 0;
    // Kinds cycle every three trials, 500 each. For kind 0, trial%4 over trials 0, 3, 6, 9 gives
    // 0, 3, 2, 1, so 1 to 4 bytes are flipped.
    for (int trial = 0; trial < 1500; ++trial) {
        Bytes file = good;
        const int kind = trial % 3;
        if (kind == 0) {  // flip bytes inside the blocks
            // XOR with 1 to 255 always changes the byte.
            for (int n = 0; n < 1 + trial % 4; ++n)
                file[data_start + random() % (blocks_end - data_start)] ^=
                    static_cast<std::uint8_t>(1 + random() % 255);
        } else if (kind == 1) {  // cut out a stretch of the blocks
            // Cuts 1 to 40 bytes, never past blocks_end, so the trailer and archive text stay
            // whole.
            const std::size_t at = data_start + random() % (blocks_end - data_start);
            file.erase(file.begin() + at,
                       file.begin() + std::min(blocks_end, at + 1 + random() % 40));
        } else {  // overwrite any byte of the data part, the trailer included
            // The new value may equal the old one, leaving the file unchanged and accepted.
            file[data_start + random() % (blocks_end + 66 - data_start)] =
                static_cast<std::uint8_t>(random());
        }
        const auto opened = fmt::openRecording(file);
        if (opened.error != fmt::ReadError::kNone ||
            fmt::validateRecords(opened.recording) != fmt::ReadError::kNone) {
            ++caught;
            continue;
        }
        // Accepted: then it must be the same recording (a change to a byte nobody reads, such
        // as the finishing time or an unused header field).
        const auto last =
            fmt::rebuildScreen(opened.recording, opened.recording.trailer.frame_count);
        ASSERT_TRUE(last);
        // A changed screen that still validates gives a canvas of another size, so pixels are
        // compared only when the screen is unchanged.
        if (opened.recording.screen == good_opened.recording.screen) {
            // The first 54 bytes, the BMP header, are skipped.
            EXPECT_TRUE(std::equal(last->begin() + 54, last->end(), good_last.begin() + 54))
                << "trial " << trial;
        }
    }
    // Over 60% of the 1500 trials must be refused. Kind 2 often hits bytes nobody reads, or
    // rewrites a byte with its own value.
    EXPECT_GT(caught, 900);
}

}  // namespace
