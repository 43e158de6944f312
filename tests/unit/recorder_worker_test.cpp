// The recording worker on a scripted fake screen and clock: what it stores, the file it
// leaves, and how it ends when the screen changes size or the file cannot be written.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>

#include "recording/embedded/embedded_player.h"
#include "recording/format/block_codec.h"
#include "recording/format/recording_reader.h"
#include "recording/recorder_pacing.h"
#include "recording/recording_worker.h"
#include "support/full_disk.h"
#include "support/local_time_zone.h"
#include "support/recording_fixtures.h"
#include "support/scripted_recording.h"

namespace {

namespace fmt = recording::format;
using recording::RecordingOutcome;
using testing_support::Shot;

constexpr int kWork_ms = 40;  // each scripted pass's work: every record's delay is 140

platform::Bytes readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    return platform::Bytes(bytes.begin(), bytes.end());
}

struct Recorded {
    recording::RecordingResult result;
    int finishing_calls = 0;
    std::vector<int> waits_ms;
};

// Runs one worker to its end on this thread.
Recorded record(const QString& path, const std::vector<Shot>& shots,
                std::optional<std::size_t> buffer_bytes = std::nullopt,
                bool agree_to_replace = false) {
    platform::FakeScreenSource screen;
    testing_support::ScriptedPacing pacing(screen, shots, kWork_ms);
    recording::StopSignal stop;
    recording::RecordingJob job;
    job.path = path.toStdString();
    job.player = recording::embeddedPlayer();
    job.screen = &screen;
    job.pacing = &pacing;
    job.stop = &stop;
    job.width_px = shots.front().picture.width();
    job.height_px = shots.front().picture.height();
    job.frame_buffer_bytes = buffer_bytes;
    if (agree_to_replace) job.agreed_replacement = recording::identityOf(job.path);
    recording::RecordingWorker worker(job);
    Recorded out;
    if (worker.createFile()) worker.run([&] { ++out.finishing_calls; });
    out.result = worker.result();
    out.waits_ms = pacing.waits_ms();
    return out;
}

// What the recorder must have stored for these shots, made by the reference in the fixtures.
testing_support::MadeRecording expected(const std::vector<Shot>& shots,
                                        std::optional<std::size_t> buffer_bytes = std::nullopt) {
    std::vector<testing_support::Frame> frames;
    for (const Shot& shot : shots)
        frames.push_back({testing_support::snapshotOf(shot.picture),
                          static_cast<std::int16_t>(shot.pointer.x()),
                          static_cast<std::int16_t>(shot.pointer.y()), kWork_ms + 100});
    return testing_support::recordFrames(shots.front().picture.width(),
                                         shots.front().picture.height(), frames, buffer_bytes);
}

// The file parses, its blocks hold exactly the expected records, and it rebuilds the last
// screen of the recording.
void expectRecordingOf(const platform::Bytes& file, const testing_support::MadeRecording& made,
                       const QImage& last_screen) {
    const fmt::OpenedRecording opened = fmt::openRecording(file);
    ASSERT_EQ(opened.error, fmt::ReadError::kNone);
    const fmt::Recording& rec = opened.recording;
    ASSERT_EQ(fmt::validateRecords(rec), fmt::ReadError::kNone);
    const platform::ByteView player = recording::embeddedPlayer();
    ASSERT_GE(file.size(), player.size());
    EXPECT_TRUE(std::equal(player.begin(), player.end(), file.begin()));
    EXPECT_EQ(rec.trailer.frame_count, made.frame_count);
    EXPECT_EQ(rec.trailer.screen_header, made.trailer.screen_header);
    ASSERT_EQ(rec.blocks.size(), made.raw_blocks.size());
    for (std::size_t i = 0; i < rec.blocks.size(); ++i) {
        const auto block = fmt::decompressBlock(rec.blocks[i], rec.max_block_bytes);
        ASSERT_TRUE(block.has_value()) << "block " << i;
        EXPECT_TRUE(*block == made.raw_blocks[i]) << "block " << i;
    }
    const auto rebuilt = fmt::rebuildScreen(rec, rec.trailer.frame_count);
    ASSERT_TRUE(rebuilt.has_value());
    EXPECT_TRUE(*rebuilt == testing_support::snapshotOf(last_screen));
}

std::uint32_t gradient(int x, int y) {
    return static_cast<std::uint32_t>((x * 5) << 8 | (y * 3));
}

class RecordingWorkerTest : public ::testing::Test {
  protected:
    QString target() const { return dir.filePath(QStringLiteral("录象.exe")); }
    // Nothing but the finished recording (or nothing at all) in the folder.
    QStringList folderEntries() const {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QTemporaryDir dir;
};

TEST_F(RecordingWorkerTest, StoresChangedRowsAndPointerMovesAndNothingForIdlePasses) {
    struct Case {
        const char* name;
        int width_px, height_px;
    };
    // 1366 pixels: rows of 4098 pixel bytes padded to 4100, the padding never compared.
    for (const Case c : {Case{"64 x 48", 64, 48}, Case{"1366 x 6", 1366, 6}}) {
        SCOPED_TRACE(c.name);
        const int w = c.width_px, h = c.height_px;
        // Black top half at first: those rows are no different from the all-zero start.
        const QImage first = testing_support::paintedPicture(
            w, h, [h](int x, int y) { return y < h / 2 ? 0u : gradient(x, y); });
        QImage changed = first;
        changed.setPixel(0, 0, 0xFFFFFFFFu);  // one row changed at both of its ends
        changed.setPixel(w - 1, 0, 0xFF00FF00u);
        changed.setPixel(w / 2, h - 1, 0xFF0000FFu);
        const std::vector<Shot> shots = {
            {first, QPoint(3, 4)},    // first pass: every row that is not black
            {first, QPoint(3, 4)},    // nothing changed: no record
            {first, QPoint(9, 2)},    // the pointer alone: a 10-byte record
            {changed, QPoint(9, 2)},  // two rows changed
            {changed, QPoint(9, 2)},  // nothing again
        };
        const QString path = dir.filePath(QString::fromUtf8(c.name) + QStringLiteral(".exe"));
        const Recorded run = record(path, shots);
        ASSERT_EQ(run.result.outcome, RecordingOutcome::kFinished);
        EXPECT_EQ(run.result.frame_count, 3);
        EXPECT_EQ(run.finishing_calls, 1);
        EXPECT_EQ(run.waits_ms, std::vector<int>(shots.size(), 500));
        const testing_support::MadeRecording made = expected(shots);
        ASSERT_EQ(made.frame_count, 3);
        const platform::Bytes file = readFile(path);
        expectRecordingOf(file, made, changed);

        // The records one by one: h/2 spans, then the pointer alone, then two spans.
        const fmt::Recording rec = fmt::openRecording(file).recording;
        fmt::RecordStream stream(rec);
        fmt::RecordView record;
        std::vector<int> span_counts, pointers_x;
        while (stream.next(record) == fmt::Step::kRecord) {
            span_counts.push_back(record.span_count);
            pointers_x.push_back(record.pointer_x);
            EXPECT_EQ(record.delay_ms, 140);
        }
        EXPECT_EQ(span_counts, (std::vector<int>{h - h / 2, 0, 2}));
        EXPECT_EQ(pointers_x, (std::vector<int>{3, 9, 9}));
        EXPECT_TRUE(QFileInfo(path).isExecutable());
    }
    EXPECT_EQ(folderEntries().size(), 2);  // no temporary file is left
}

TEST_F(RecordingWorkerTest, BlackScreenWithThePointerAtTheOriginStoresNoBlockAtAll) {
    const QImage black = testing_support::paintedPicture(32, 16, [](int, int) { return 0u; });
    const Recorded run = record(target(), {{black, QPoint(0, 0)}, {black, QPoint(0, 0)}});
    ASSERT_EQ(run.result.outcome, RecordingOutcome::kFinished);
    EXPECT_EQ(run.result.frame_count, 0);
    const platform::Bytes file = readFile(target());
    const fmt::FileParts parts = fmt::splitRecordingFile(file);
    ASSERT_EQ(parts.error, fmt::ReadError::kNone);
    EXPECT_EQ(parts.data.size(), fmt::kTrailerSize);  // the trailer follows the separator
    const auto trailer = fmt::decodeTrailer(parts.data);
    ASSERT_TRUE(trailer.has_value());
    EXPECT_EQ(trailer->frame_count, 0);
}

TEST_F(RecordingWorkerTest, FinishingTimeIsTheLocalTimeOfFinishing) {
    // Away from UTC, where a UTC time taken by mistake would look right.
    const testing_support::LocalTimeZone zone(testing_support::kChinaStandardTime);
    ASSERT_EQ(QDateTime::currentDateTime().offsetFromUtc(), testing_support::kChinaOffset_s);
    // Days since 1899-12-30 in local time; 1970-01-01 is day 25569.
    const auto local_ole_date_now = [] {
        const qint64 local_ms =
            QDateTime::currentMSecsSinceEpoch() + qint64{testing_support::kChinaOffset_s} * 1000;
        return 25569.0 + static_cast<double>(local_ms) / 86'400'000.0;
    };
    const double one_second = 1.0 / 86'400.0;
    const QImage picture = testing_support::paintedPicture(8, 8, gradient);
    const double before = local_ole_date_now();
    record(target(), {{picture, QPoint(1, 1)}});
    const double after = local_ole_date_now();
    const fmt::Recording rec = fmt::openRecording(readFile(target())).recording;
    EXPECT_GE(rec.trailer.finishing_time, before - one_second);
    EXPECT_LE(rec.trailer.finishing_time, after + one_second);
}

TEST_F(RecordingWorkerTest, AFullBufferIsFlushedAsWholeRecordsAcrossManyBlocks) {
    const int w = 64, h = 48;
    std::vector<Shot> shots;
    for (int i = 0; i < 80; ++i) {
        shots.push_back({testing_support::paintedPicture(
                             w, h,
                             [i](int x, int y) -> std::uint32_t {
                                 const bool square = x >= (i * 7) % 56 && x < (i * 7) % 56 + 8 &&
                                                     y >= i % 40 && y < i % 40 + 8;
                                 return square ? 0xFF0000u + static_cast<std::uint32_t>(i)
                                               : gradient(x, y);
                             }),
                         QPoint(i * 3, i % 5 == 0 ? 0 : i)});
    }
    // Room for the screen's largest record and a little more: a flush every few records.
    const std::size_t buffer_bytes = fmt::largestRecordSize(w, h) + 10 + 2000;
    const Recorded run = record(target(), shots, buffer_bytes);
    ASSERT_EQ(run.result.outcome, RecordingOutcome::kFinished);
    const testing_support::MadeRecording made = expected(shots, buffer_bytes);
    ASSERT_GE(made.raw_blocks.size(), 4u);
    expectRecordingOf(readFile(target()), made, shots.back().picture);
}

// A real screen: the buffer is the classic 16,000,000 bytes, so a full change of 6,227,290 bytes
// leaves room for many small records behind it, and a block is cut only when the next record
// (with the header after it) would not fit.
TEST_F(RecordingWorkerTest, OnA1080pScreenABlockIsCutOnlyWhenTheNextRecordWouldNotFit) {
    const int w = 1920, h = 1080;
    // No pixel is black: the first record is a full change, every row whole.
    const QImage base = testing_support::paintedPicture(
        w, h, [](int x, int y) { return 0x203040u | static_cast<std::uint32_t>((x ^ y) & 0x0F); });
    // Bands of rows of different heights, one picture each; cycling through them changes the
    // previous band back and paints the next one.
    std::vector<QImage> banded;
    for (int k = 1; k <= 5; ++k) {
        QImage picture = base;
        for (int y = k * 150; y < k * 150 + 40 + 23 * k; ++y)
            for (int x = 0; x < w; ++x) picture.setPixel(x, y, 0xFF808080u + static_cast<QRgb>(k));
        banded.push_back(picture);
    }
    std::vector<Shot> shots = {{base, QPoint(10, 10)}};
    for (int i = 0; i < 60; ++i)
        shots.push_back({banded[static_cast<std::size_t>(i) % banded.size()], QPoint(10, 10)});
    const Recorded run = record(target(), shots);
    ASSERT_EQ(run.result.outcome, RecordingOutcome::kFinished);
    ASSERT_EQ(run.result.frame_count, 61);

    const platform::Bytes file = readFile(target());
    const fmt::Recording rec = fmt::openRecording(file).recording;
    ASSERT_EQ(fmt::validateRecords(rec), fmt::ReadError::kNone);
    // Every record's size, block by block.
    std::vector<std::vector<std::size_t>> blocks;
    for (const platform::ByteView compressed : rec.blocks) {
        const auto block = fmt::decompressBlock(compressed, rec.max_block_bytes);
        ASSERT_TRUE(block.has_value());
        fmt::RecordCursor cursor(*block, rec.screen.canvas_bytes);
        fmt::RecordView view;
        std::vector<std::size_t> sizes;
        std::size_t start = 0;
        while (cursor.next(view) == fmt::Step::kRecord) {
            sizes.push_back(cursor.position() - start);
            start = cursor.position();
        }
        ASSERT_EQ(start, block->size());
        blocks.push_back(sizes);
    }
    ASSERT_GE(blocks.size(), 2u);
    ASSERT_EQ(blocks[0].front(), 10u + 1080u * (6u + 1920u * 3u));
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        std::size_t bytes = 0;
        for (const std::size_t size : blocks[b]) bytes += size;
        EXPECT_LE(bytes + fmt::kRecordHeaderSize, fmt::kClassicFrameBufferSize) << "block " << b;
        if (b + 1 < blocks.size()) {
            EXPECT_GT(bytes + blocks[b + 1].front() + fmt::kRecordHeaderSize,
                      fmt::kClassicFrameBufferSize)
                << "block " << b << " was cut although the next record fitted";
        }
    }
    const auto rebuilt = fmt::rebuildScreen(rec, rec.trailer.frame_count);
    ASSERT_TRUE(rebuilt.has_value());
    EXPECT_TRUE(*rebuilt == testing_support::snapshotOf(shots.back().picture));
}

TEST_F(RecordingWorkerTest, AFullChangeOfA4kScreenIsStoredAsOneWholeRecord) {
    const int w = 3840, h = 2160;
    const QImage black = testing_support::paintedPicture(w, h, [](int, int) { return 0u; });
    QImage full(w, h, QImage::Format_RGB32);
    full.fill(0xFF204080u);
    const Recorded run = record(target(), {{black, QPoint(0, 0)}, {full, QPoint(0, 0)}});
    ASSERT_EQ(run.result.outcome, RecordingOutcome::kFinished);
    ASSERT_EQ(run.result.frame_count, 1);
    // Larger than the classic 16,000,000-byte buffer: 10 + 2160 x (6 + 11,520).
    const fmt::Recording rec = [&] {
        static platform::Bytes file;
        file = readFile(target());
        return fmt::openRecording(file).recording;
    }();
    ASSERT_EQ(rec.blocks.size(), 1u);
    const auto block = fmt::decompressBlock(rec.blocks[0], rec.max_block_bytes);
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(block->size(), 24'896'170u);
    EXPECT_EQ(fmt::validateRecords(rec), fmt::ReadError::kNone);
    const auto rebuilt = fmt::rebuildScreen(rec, 1);
    ASSERT_TRUE(rebuilt.has_value());
    EXPECT_TRUE(*rebuilt == testing_support::snapshotOf(full));
}

TEST_F(RecordingWorkerTest, AScreenSizeChangeEndsTheRecordingWithACompleteFile) {
    const QImage before = testing_support::paintedPicture(64, 48, gradient);
    const QImage after = testing_support::paintedPicture(80, 60, gradient);
    const std::vector<Shot> shots = {{before, QPoint(1, 1)},
                                     {before, QPoint(2, 2)},
                                     {after, QPoint(2, 2)},
                                     {after, QPoint(3, 3)}};
    const Recorded run = record(target(), shots);
    EXPECT_EQ(run.result.outcome, RecordingOutcome::kScreenSizeChanged);
    EXPECT_EQ(run.result.frame_count, 2);
    EXPECT_EQ(run.finishing_calls, 1);
    expectRecordingOf(readFile(target()), expected({shots[0], shots[1]}), before);
}

TEST_F(RecordingWorkerTest, AFileThatCannotBeCreatedIsReportedAndNothingRuns) {
    const QString path = dir.filePath(QStringLiteral("no such folder/录象.exe"));
    const QImage picture = testing_support::paintedPicture(8, 8, gradient);
    const Recorded run = record(path, {{picture, QPoint()}});
    EXPECT_EQ(run.result.outcome, RecordingOutcome::kCannotCreate);
    EXPECT_EQ(run.result.error_number, ENOENT);
    EXPECT_EQ(run.finishing_calls, 0);
    EXPECT_TRUE(run.waits_ms.empty());
    EXPECT_TRUE(folderEntries().isEmpty());
}

// A write that fails (here at a file size limit; a full disk fails the same way) ends the
// recording, and what was written whole is kept: the file is cut back after the last whole
// block and completed. When even the ending does not fit after that block, one block fewer.
TEST_F(RecordingWorkerTest, AFailedWriteKeepsTheRecordingUpToItsLastWholeBlock) {
    const int w = 64, h = 48;
    std::vector<Shot> shots;
    for (int i = 0; i < 30; ++i)  // noise: blocks that do not compress
        shots.push_back({testing_support::paintedPicture(
                             w, h,
                             [i](int x, int y) {
                                 return static_cast<std::uint32_t>(
                                            (x * 7919 + y * 104729 + i * 31) * 2654435761u) >>
                                        8;
                             }),
                         QPoint(i, i)});
    // One record to a block.
    const std::size_t buffer_bytes = fmt::largestRecordSize(w, h) + 10;
    const testing_support::MadeRecording made = expected(shots, buffer_bytes);
    ASSERT_EQ(made.blocks.size(), shots.size());
    std::uint64_t end_of_block_3 = recording::embeddedPlayer().size() + fmt::kSeparatorSize;
    for (std::size_t i = 0; i < 3; ++i) end_of_block_3 += made.blocks[i].size() + fmt::kSeparatorSize;
    const std::uint64_t ending = fmt::kTrailerSize + fmt::kSeparatorSize + fmt::kArchiveText.size();

    struct Case {
        const char* name;
        std::uint64_t limit_bytes;
        std::int32_t frames_kept;
    };
    for (const Case c : {Case{"the ending fits after block 3", end_of_block_3 + ending, 3},
                         Case{"one byte short of that", end_of_block_3 + ending - 1, 2}}) {
        SCOPED_TRACE(c.name);
        QFile old_file(target());
        ASSERT_TRUE(old_file.open(QIODevice::WriteOnly));
        old_file.write("an earlier recording");
        old_file.close();
        recording::RecordingResult result;
        {
            const testing_support::FileSizeLimit limit(c.limit_bytes);
            const Recorded run = record(target(), shots, buffer_bytes, true);
            result = run.result;
            EXPECT_EQ(run.finishing_calls, 1);
        }
        EXPECT_EQ(result.outcome, RecordingOutcome::kCutShort);
        EXPECT_EQ(result.error_number, EFBIG);
        EXPECT_EQ(result.path, target().toStdString());
        EXPECT_EQ(result.frame_count, c.frames_kept);
        EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("录象.exe")});
        const platform::Bytes file = readFile(target());
        const fmt::OpenedRecording opened = fmt::openRecording(file);
        ASSERT_EQ(opened.error, fmt::ReadError::kNone);
        ASSERT_EQ(fmt::validateRecords(opened.recording), fmt::ReadError::kNone);
        ASSERT_EQ(opened.recording.blocks.size(), static_cast<std::size_t>(c.frames_kept));
        for (std::size_t i = 0; i < opened.recording.blocks.size(); ++i)
            EXPECT_TRUE(fmt::decompressBlock(opened.recording.blocks[i],
                                             opened.recording.max_block_bytes) ==
                        made.raw_blocks[i])
                << "block " << i;
        EXPECT_EQ(opened.recording.trailer.frame_count, c.frames_kept);
        EXPECT_EQ(opened.recording.trailer.screen_header, made.trailer.screen_header);
        const auto last = fmt::rebuildScreen(opened.recording, c.frames_kept);
        ASSERT_TRUE(last.has_value());
        EXPECT_TRUE(*last == testing_support::snapshotOf(
                                 shots[static_cast<std::size_t>(c.frames_kept) - 1].picture));
    }
}

TEST_F(RecordingWorkerTest, ACompleteRecordingReplacesAnExistingFile) {
    QFile old_file(target());
    ASSERT_TRUE(old_file.open(QIODevice::WriteOnly));
    old_file.write("an earlier recording");
    old_file.close();
    const QImage picture = testing_support::paintedPicture(16, 16, gradient);
    const std::vector<Shot> shots = {{picture, QPoint(5, 5)}};
    ASSERT_EQ(record(target(), shots, std::nullopt, true).result.outcome,
              RecordingOutcome::kFinished);
    expectRecordingOf(readFile(target()), expected(shots), picture);
    EXPECT_EQ(folderEntries().size(), 1);
}

}  // namespace
