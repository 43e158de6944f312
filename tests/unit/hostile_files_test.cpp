// Files made to hurt the player: sparse files of many GiB without a block's end, and a file
// that shrinks while it plays. Each must end in the damaged-file answer, within bounded
// memory, and without a signal. The sparse files take no disk space.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <string>

#include "player/playback_source.h"
#include "recording/format/checked_records.h"
#include "support/recording_fixtures.h"

namespace {

namespace fmt = recording::format;
using namespace player;
using platform::Bytes;

long peakResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

std::string temporaryPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("qh-hostile-" + std::to_string(getpid()) + "-" + name))
        .string();
}

// Writes the pieces at their offsets; what lies between them is a hole that reads as zeros.
void writeSparse(const std::string& path, const std::vector<std::pair<std::uint64_t, Bytes>>& pieces,
                 std::uint64_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    for (const auto& [offset, bytes] : pieces)
        ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)),
                  static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

Bytes text(std::string_view s) {
    return Bytes(s.begin(), s.end());
}
Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

struct ChildResult {
    int outcome = -1;        // what the child reports
    long grown_kb = -1;      // its peak resident memory over what it had when it began
    bool by_signal = false;  // it ended by a signal (SIGBUS, an abort)
};

// Runs the work in a child process, so that its peak memory is its own to measure.
ChildResult inChild(const std::function<int()>& work) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        const long before = peakResidentKb();
        const int outcome = work();
        const long report[2] = {outcome, peakResidentKb() - before};
        (void)!write(fds[1], report, sizeof report);
        _exit(0);
    }
    close(fds[1]);
    long report[2] = {-1, -1};
    const bool got = read(fds[0], report, sizeof report) == static_cast<ssize_t>(sizeof report);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) std::fprintf(stderr, "child ended by signal %d\n", WTERMSIG(status));
    return {got ? static_cast<int>(report[0]) : -1, got ? report[1] : -1, WIFSIGNALED(status)};
}

// Plays the recording at path as the player does: opened, then every record read through the
// checking reader and counted by the block index. 0: opened and played to the end; 1: damaged
// at opening; 2: damaged while playing.
int play(const std::string& path) {
    auto opened = PlaybackSource::open(path);
    if (opened.failure == OpenFailure::kDamaged) return 1;
    if (!opened.source) return 10;
    const PlaybackSource& source = *opened.source;
    fmt::CheckedRecordReader reader(source.recording());
    reader.setBlockDone([&](platform::ByteView stored) { source.releaseBlock(stored); });
    fmt::RecordView record;
    fmt::Step step;
    while ((step = reader.next(record)) == fmt::Step::kRecord) {
    }
    const bool index_damaged = !source.blockIndex() ||
                               source.blockIndex()->waitUntilDone() == BlockIndex::State::kDamaged;
    if (step == fmt::Step::kDamaged && index_damaged &&
        source.waitForCheck() == CheckState::kDamaged)
        return 2;
    return step == fmt::Step::kEnd ? 0 : 11;
}

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
// Far less than any of these files, and than the 1 GiB limit of the memory plan.
constexpr long kBoundKb = 200 * 1024;

TEST(HostileFilesTest, SparseFilesWithoutABlockEndAreDamagedWithinBoundedMemory) {
    const auto made = testing_support::recordFrames(
        16, 8, testing_support::movingSquareFrames(16, 8, 6), 500);
    ASSERT_GE(made.blocks.size(), 2u);
    const Bytes head = joined({testing_support::fakePlayer(), text(fmt::kFileSeparatorText)});
    const auto trailer = fmt::encodeTrailer(made.trailer);
    const Bytes tail = joined({Bytes(trailer.begin(), trailer.end()), text(fmt::kFileSeparatorText),
                               text(fmt::kArchiveText)});
    const Bytes first_block = joined({made.blocks[0], text(fmt::kBlockSeparatorText)});
    struct Case {
        const char* name;
        std::uint64_t hole_bytes;
        bool good_block_first;  // then the damage is found while playing
        int outcome;
    };
    for (const Case c : {Case{"30 GiB with no block separator", 30 * kGiB, false, 1},
                         Case{"one block of 3 GiB", 3 * kGiB, false, 1},
                         Case{"a good block, then one of 3 GiB", 3 * kGiB, true, 2}}) {
        SCOPED_TRACE(c.name);
        const std::string path = temporaryPath("sparse");
        std::uint64_t at = 0;
        std::vector<std::pair<std::uint64_t, Bytes>> pieces{{0, head}};
        at += head.size();
        if (c.good_block_first) {
            pieces.emplace_back(at, first_block);
            at += first_block.size();
        }
        at += c.hole_bytes;
        // The hole ends with a separator when it stands for a block, as a recorder would end it.
        if (c.hole_bytes != 30 * kGiB) {
            pieces.emplace_back(at, text(fmt::kBlockSeparatorText));
            at += fmt::kSeparatorSize;
        }
        pieces.emplace_back(at, tail);
        writeSparse(path, pieces, at + tail.size());
        const ChildResult result = inChild([&] { return play(path); });
        std::filesystem::remove(path);
        EXPECT_FALSE(result.by_signal);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_GE(result.grown_kb, 0);
        EXPECT_LT(result.grown_kb, kBoundKb);
    }
}

TEST(HostileFilesTest, AFileThatShrinksWhilePlayingIsDamagedNotASignal) {
    // Noise, so that the blocks are many pages long.
    std::mt19937 random(5);
    std::vector<testing_support::Frame> frames;
    for (int i = 0; i < 24; ++i)
        frames.push_back({testing_support::paintedSnapshot(
                              64, 64, [&](int, int) { return static_cast<std::uint32_t>(random()); }),
                          static_cast<std::int16_t>(i), 0, 100});
    const auto made = testing_support::recordFrames(64, 64, frames, 40'000);
    ASSERT_GE(made.blocks.size(), 6u);
    const Bytes file = testing_support::assemble(made, testing_support::fakePlayer());
    const std::size_t cut = testing_support::fakePlayer().size() + fmt::kSeparatorSize +
                            made.blocks[0].size() + made.blocks[1].size() / 2;
    for (const bool index : {true, false}) {
        SCOPED_TRACE(index ? "with the block index" : "without it");
        const std::string path = temporaryPath("shrinks");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()),
                   static_cast<std::streamsize>(file.size()));
        const ChildResult result = inChild([&] {
            PlaybackOptions options;
            options.index_decoders = index ? 2 : 0;
            // The check waits at its second block until the file has shrunk.
            std::promise<void> shrunk;
            std::shared_future<void> shrunk_future = shrunk.get_future().share();
            options.before_block_check = [shrunk_future](int block) {
                if (block == 1) shrunk_future.wait();
            };
            auto opened = PlaybackSource::open(path, options);
            if (!opened.source) return 10;
            if (::truncate(path.c_str(), static_cast<off_t>(cut)) != 0) return 11;
            shrunk.set_value();
            fmt::CheckedRecordReader reader(opened.source->recording());
            fmt::RecordView record;
            fmt::Step step;
            int records = 0;
            while ((step = reader.next(record)) == fmt::Step::kRecord) ++records;
            if (step != fmt::Step::kDamaged) return 12;
            if (opened.source->waitForCheck() != CheckState::kDamaged) return 13;
            return records > 0 ? 2 : 3;
        });
        std::filesystem::remove(path);
        EXPECT_FALSE(result.by_signal);
        EXPECT_EQ(result.outcome, 2) << "the first block plays, the rest is damaged";
    }
}

}  // namespace
