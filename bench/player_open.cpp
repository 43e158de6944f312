// Opening and seeking in long recordings: this player against a baseline (this same source
// built against another player, such as the one on main), measured in the same run. Each
// measurement runs in a process of its own so that its peak resident memory (VmHWM) is its own.
//   qh-player-open [folder] [--baseline PROGRAM]
//                              generates the recordings into folder (default: a temporary
//                              one; kept there for the next run) and prints a table
//   qh-player-open generate full|light MINUTES FILE
//   qh-player-open measure FILE
//
// The recordings, 1920 x 1080, a pass every 0.6 s as the recorder makes them:
//   full:  every pass changes the whole screen (half of each row noise, half a scrolling
//          pattern), as a full-screen video does;
//   light: a desktop session: a full first screen, then a ticking clock, a line being typed,
//          the pointer moving, and a window switch every three minutes.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/bmp.h"
#include "player/frame_picture.h"
#include "player/playback_source.h"
#include "player/playback_worker.h"
#include "recording/format/block_codec.h"
#include "recording/format/frame_buffer.h"
#include "recording/format/recording_reader.h"
#include "recording/format/recording_writer.h"
#include "recording/format/row_differ.h"

namespace {

namespace fmt = recording::format;
using platform::Bytes;
using Clock = std::chrono::steady_clock;

constexpr int kW = 1920, kH = 1080;
constexpr double kPassSeconds = 0.6;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// ---- generating ----------------------------------------------------------------------

struct Xorshift {
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    std::uint64_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
};

// Writes records as the recorder does: the changed rows of each frame into the frame buffer,
// blocks compressed as it fills.
class Writer {
  public:
    explicit Writer(const std::string& path)
        : screen_(fmt::layoutFor(kW, kH)),
          buffer_(fmt::FrameBuffer::forScreen(kW, kH)),
          previous_(platform::bmp::blankSnapshot(kW, kH)),
          current_(previous_) {
        static const std::string player = "stand-in player @#$@#$ for the benchmark";
        if (!file_.open(path,
                        platform::ByteView(reinterpret_cast<const std::uint8_t*>(player.data()),
                                           player.size())))
            throw std::runtime_error("cannot create " + path);
    }
    Bytes& current() { return current_; }
    std::uint8_t* row(int stored_row) {
        return current_.data() + 54 + static_cast<std::size_t>(stored_row) * screen_.row_bytes;
    }
    // Stores the rows [first, last) of current that differ from the previous frame.
    void store(int first_row, int last_row, std::int16_t x, std::int16_t y) {
        int spans = 0;
        for (int r = first_row; r < last_row; ++r) {
            const std::size_t start = 54 + static_cast<std::size_t>(r) * screen_.row_bytes;
            const auto stretch =
                fmt::findChangedStretch(previous_.data() + start, current_.data() + start, kW * 3);
            if (!stretch) continue;
            const std::size_t length = stretch->last - stretch->first + 1;
            buffer_.appendSpan(static_cast<std::int32_t>(start + stretch->first + 1),
                               current_.data() + start + stretch->first, length, flush_);
            std::memcpy(previous_.data() + start + stretch->first,
                        current_.data() + start + stretch->first, length);
            ++spans;
        }
        if (spans > 0 || x != last_x_ || y != last_y_) buffer_.closeRecord(x, y, 140, flush_);
        last_x_ = x;
        last_y_ = y;
    }
    void finish() {
        buffer_.flushClosedRecords(flush_);
        fmt::RecordingTrailer trailer;
        trailer.frame_count = buffer_.frameCount();
        trailer.finishing_time = 46000.5;
        std::memcpy(trailer.screen_header.data(), current_.data(), 54);
        if (!file_.finish(trailer)) throw std::runtime_error("cannot finish the recording");
    }

  private:
    fmt::ScreenLayout screen_;
    fmt::FrameBuffer buffer_;
    Bytes previous_, current_;
    fmt::RecordingFileWriter file_;
    fmt::FrameBuffer::FlushSink flush_ = [this](platform::ByteView records) {
        if (!file_.writeBlock(fmt::compressBlock(records)))
            throw std::runtime_error("cannot write a block");
    };
    std::int16_t last_x_ = 0, last_y_ = 0;
};

void generateFull(int minutes, const std::string& path) {
    Writer writer(path);
    const int frames = static_cast<int>(minutes * 60 / kPassSeconds);
    Xorshift random;
    std::vector<std::uint8_t> pattern(4096 * 3);
    for (auto& byte : pattern) byte = static_cast<std::uint8_t>(random.next() >> 56 | 1);
    for (int t = 0; t < frames; ++t) {
        for (int r = 0; r < kH; ++r) {
            std::uint8_t* row = writer.row(r);
            // The left half scrolls a pattern; the right half is noise, new every frame.
            const std::size_t shift = static_cast<std::size_t>((t * 21 + r * 3) % 2048) * 3;
            std::memcpy(row, pattern.data() + shift, kW / 2 * 3);
            for (std::size_t i = kW / 2 * 3; i + 8 <= static_cast<std::size_t>(kW) * 3; i += 8) {
                const std::uint64_t bits = random.next();
                std::memcpy(row + i, &bits, 8);
            }
            row[0] = static_cast<std::uint8_t>(t * 7 + r + 1);  // the whole row changes
            row[kW * 3 - 1] = static_cast<std::uint8_t>(t * 5 + r + 2);
        }
        writer.store(0, kH, static_cast<std::int16_t>(t % kW), static_cast<std::int16_t>(t % kH));
    }
    writer.finish();
}

void fillRect(Writer& writer, int left, int top, int width, int height, std::uint32_t rgb) {
    for (int y = top; y < top + height; ++y) {
        std::uint8_t* row = writer.row(kH - 1 - y);
        for (int x = left; x < left + width; ++x) {
            row[x * 3] = static_cast<std::uint8_t>(rgb);
            row[x * 3 + 1] = static_cast<std::uint8_t>(rgb >> 8);
            row[x * 3 + 2] = static_cast<std::uint8_t>(rgb >> 16);
        }
    }
}

// A "glyph": an 8 x 16 cell of strokes that depend on the character.
void drawGlyph(Writer& writer, int left, int top, std::uint32_t seed) {
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool ink = ((seed * 2654435761u >> ((x + y * 3) % 29)) & 1) != 0 && y > 2;
            fillRect(writer, left + x, top + y, 1, 1, ink ? 0x202020u : 0xF4F4F4u);
        }
}

// Screen rows y (from the top) as stored rows [first, last).
std::pair<int, int> storedRows(int top, int height) {
    return {kH - (top + height), kH - top};
}

void desktop(Writer& writer, int scene) {
    fillRect(writer, 0, 0, kW, kH, 0x3A6EA5u + static_cast<std::uint32_t>(scene) * 0x050301u);
    fillRect(writer, 0, kH - 40, kW, 40, 0x202830u);  // the panel
    for (int w = 0; w < 3; ++w) {
        const int left = 100 + w * 450 + scene * 37 % 200, top = 80 + w * 120;
        fillRect(writer, left, top, 900, 600, 0xF4F4F4u);
        fillRect(writer, left, top, 900, 28, w == 2 ? 0x2F5D8Au : 0x9AA5B1u);
        for (int line = 0; line < 30; ++line)
            for (int c = 0; c < 60 + (line * 7 + scene) % 40; ++c)
                drawGlyph(writer, left + 12 + c * 8, top + 40 + line * 18,
                          static_cast<std::uint32_t>(line * 131 + c * 7 + scene));
    }
}

void generateLight(int minutes, const std::string& path) {
    Writer writer(path);
    const int frames = static_cast<int>(minutes * 60 / kPassSeconds);
    int scene = 0, typed = 0, line = 0;
    desktop(writer, scene);
    writer.store(0, kH, 960, 540);
    for (int t = 1; t < frames; ++t) {
        int first = kH, last = 0;  // not a structured binding: clang cannot capture one
        const auto touch = [&](int top, int height) {
            const auto rows = storedRows(top, height);
            first = std::min(first, rows.first);
            last = std::max(last, rows.second);
        };
        if (t % 300 == 0) {  // a window switch every three minutes
            desktop(writer, ++scene);
            touch(0, kH);
            typed = 0;
            line = 0;
        }
        if (t % 2 == 0) {  // the clock
            for (int c = 0; c < 5; ++c)
                drawGlyph(writer, kW - 60 + c * 8, kH - 28, static_cast<std::uint32_t>(t / 2 + c));
            touch(kH - 28, 16);
        }
        if (t % 5 != 0) {  // typing: two characters a pass
            for (int k = 0; k < 2; ++k) {
                if (typed >= 100) {
                    typed = 0;
                    line = (line + 1) % 30;
                }
                const int top = 80 + 2 * 120 + 40 + line * 18;
                drawGlyph(writer, 100 + 900 + 12 + typed * 8 - 450, top,
                          static_cast<std::uint32_t>(t * 3 + k));
                touch(top, 16);
                ++typed;
            }
        }
        const auto x = static_cast<std::int16_t>(400 + (t * 37) % 900);
        const auto y = static_cast<std::int16_t>(300 + (t * 11) % 500);
        writer.store(first < last ? first : 0, first < last ? last : 0, x, y);
    }
    writer.finish();
}

// ---- measuring -----------------------------------------------------------------------

long peakResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// The first frame a worker shows; the worker is then told to stop.
class FirstFrame final : public player::PlaybackSink {
  public:
    explicit FirstFrame(player::PlaybackControl& control) : control_(control) {}
    void frameShown(player::ShownFrame frame) override {
        {
            std::lock_guard lock(mutex_);
            frame_ = std::move(frame);
        }
        control_.requestStop();
        shown_.notify_all();
    }
    void ranOut() override {}
    void damaged() override { std::fprintf(stderr, "damaged\n"); }
    player::ShownFrame wait() {
        std::unique_lock lock(mutex_);
        shown_.wait(lock, [&] { return frame_.has_value(); });
        return *frame_;
    }

  private:
    player::PlaybackControl& control_;
    std::mutex mutex_;
    std::condition_variable shown_;
    std::optional<player::ShownFrame> frame_;
};

player::ShownFrame showWithWorker(const player::PlaybackSource& source,
                                  player::PlaybackStart start) {
    player::PlaybackControl control;
    player::SteadyPlaybackClock clock;
    FirstFrame sink(control);
    player::PlaybackWorker worker(source, control, sink, clock, start);
    worker.start();
    player::ShownFrame frame = sink.wait();
    worker.join();
    return frame;
}

// One line of figures: first frame, the early seek, the worst and median of the sweep, the
// check's end, peak resident memory.
int measure(const std::string& path) {
    const auto open_start = Clock::now();
    auto opened = player::PlaybackSource::open(path);
    if (!opened.source) return 1;
    const player::PlaybackSource& source = *opened.source;
    showWithWorker(source, {});
    const auto first_shown = Clock::now();
    const double first_s = secondsSince(open_start);
    const std::int32_t last = source.recording().trailer.frame_count;
    // A seek to the last frame 1.5 s after the first frame: the user has just found the slider.
    std::this_thread::sleep_until(first_shown + std::chrono::milliseconds(1500));
    const double seek_early_s = [&] {
        const auto start = Clock::now();
        showWithWorker(source, {true, last});
        return secondsSince(start);
    }();
    // And at once to the middle: the frames must be counted from one end or the other.
    const double seek_early_middle_s = [&] {
        const auto start = Clock::now();
        showWithWorker(source, {true, std::max(1, last / 2)});
        return secondsSince(start);
    }();
    if (source.waitForCheck() != player::CheckState::kGood) return 1;
    const double check_s = secondsSince(open_start);
    // 33 targets spread evenly from the first frame to the last.
    std::vector<double> sweep;
    for (int i = 0; i <= 32; ++i) {
        const auto target = static_cast<std::int32_t>(1 + std::int64_t{i} * (last - 1) / 32);
        const auto start = Clock::now();
        showWithWorker(source, {true, target});
        sweep.push_back(secondsSince(start));
    }
    std::sort(sweep.begin(), sweep.end());
    std::printf("%.3f %.3f %.3f %.3f %.3f %.3f %ld\n", first_s, seek_early_s,
                seek_early_middle_s, sweep.back(), sweep[sweep.size() / 2], check_s,
                peakResidentKb());
    return 0;
}

// ---- the comparison --------------------------------------------------------------------

struct Figures {
    double first_s = 0, seek_early_s = 0, seek_early_middle_s = 0, sweep_worst_s = 0,
           sweep_median_s = 0, check_s = 0;
    long peak_kb = 0;
};

std::optional<Figures> measureInChild(const std::string& program, const std::string& path) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipe_fds[1], STDOUT_FILENO);
        close(pipe_fds[0]);
        execl(program.c_str(), program.c_str(), "measure", path.c_str(), nullptr);
        _exit(127);
    }
    close(pipe_fds[1]);
    char text[256] = {};
    std::size_t got = 0;
    for (ssize_t n; (n = read(pipe_fds[0], text + got, sizeof text - 1 - got)) > 0;)
        got += static_cast<std::size_t>(n);
    close(pipe_fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    Figures f;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(text, "%lf %lf %lf %lf %lf %lf %ld", &f.first_s, &f.seek_early_s,
                    &f.seek_early_middle_s, &f.sweep_worst_s, &f.sweep_median_s, &f.check_s,
                    &f.peak_kb) != 7)
        return std::nullopt;
    return f;
}

// baseline: the same benchmark built against another player (the one on main, say), measured
// on the same recordings in the same run, each recording in turn.
int runAll(const std::string& self, const std::string& folder, const std::string& baseline) {
    std::filesystem::create_directories(folder);
    struct Recording {
        const char* kind;
        int minutes;
    };
    const Recording recordings[] = {{"full", 1},  {"full", 5},  {"full", 10},
                                    {"full", 20}, {"light", 60}};
    std::printf("%-16s %-9s %8s %8s %8s %9s %9s %8s %8s %9s\n", "recording", "player",
                "first_s", "seek_1.5", "then_mid", "worst_33", "median_33", "check_s", "peak_MB",
                "file_MB");
    for (const Recording& r : recordings) {
        const std::string path = folder + "/" + r.kind + "-" + std::to_string(r.minutes) + ".exe";
        if (!std::filesystem::exists(path)) {
            const auto start = Clock::now();
            const std::string temporary = path + ".part";
            if (std::string(r.kind) == "full")
                generateFull(r.minutes, temporary);
            else
                generateLight(r.minutes, temporary);
            std::filesystem::rename(temporary, path);
            std::fprintf(stderr, "generated %s in %.1f s\n", path.c_str(), secondsSince(start));
        }
        const double file_mb = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
        const std::string name = std::string(r.kind) + " " + std::to_string(r.minutes) + " min";
        std::vector<std::pair<const char*, std::string>> players{{"this", self}};
        if (!baseline.empty()) players.emplace_back("baseline", baseline);
        for (const auto& [label, program] : players) {
            const auto f = measureInChild(program, path);
            if (!f) {
                std::printf("%-16s %-9s failed\n", name.c_str(), label);
                continue;
            }
            std::printf("%-16s %-9s %8.3f %8.3f %8.3f %9.3f %9.3f %8.3f %8.0f %9.0f\n",
                        name.c_str(), label, f->first_s, f->seek_early_s, f->seek_early_middle_s,
                        f->sweep_worst_s, f->sweep_median_s, f->check_s,
                        static_cast<double>(f->peak_kb) / 1024.0, file_mb);
            std::fflush(stdout);
        }
    }
    std::printf(
        "first_s: open to the first frame's picture; seek_1.5: a seek to the last frame 1.5 s "
        "after the first frame; then_mid: at once after it, a seek to the middle frame; worst_33 / median_33: seeks to 33 frames spread over the "
        "recording once the check has ended; check_s: open to the end of the check; peak_MB: "
        "VmHWM\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 4 && args[0] == "generate") {
            if (args[1] == "full")
                generateFull(std::stoi(args[2]), args[3]);
            else
                generateLight(std::stoi(args[2]), args[3]);
            return 0;
        }
        if (args.size() == 2 && args[0] == "measure") return measure(args[1]);
        std::string baseline;
        std::vector<std::string> rest;
        for (std::size_t i = 0; i < args.size(); ++i) {
            if (args[i] == "--baseline" && i + 1 < args.size())
                baseline = args[++i];
            else
                rest.push_back(args[i]);
        }
        const std::string folder =
            rest.empty()
                ? (std::filesystem::temp_directory_path() / "qh-player-open-bench").string()
                : rest[0];
        return runAll(self, folder, baseline);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
