// The player's work per shown frame on a 1920 x 1080 recording: applying a record that
// changes every row and turning the rebuilt snapshot into the picture the window draws. Each time
// is also reported against a baseline measured in the same run: one memcpy of the whole snapshot
// (x_memcpy counter).
//   bench: build/bin/player_frame_bench --benchmark_repetitions=15
//          --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "platform/bmp.h"
#include "player/frame_picture.h"
#include "recording/format/frame_buffer.h"
#include "recording/format/recording_reader.h"
#include "recording/format/row_differ.h"

namespace {

namespace fmt = recording::format;
using platform::Bytes;

// The sizes match the 1920 x 1080 recording the player shows, so every buffer below holds one full
// screen.
constexpr int kW = 1920, kH = 1080;

// One record where every row changed, built once and shared by all three benchmarks. record is
// filled before view is read from it, so view stays tied to bytes that live as long as this
// object.
struct FullChange {
    fmt::ScreenLayout screen = fmt::layoutFor(kW, kH);
    Bytes record;  // every row changed from its first to its last pixel byte
    Bytes canvas = platform::bmp::blankSnapshot(kW, kH);
    fmt::RecordView view;

    FullChange() {
        Bytes previous = platform::bmp::blankSnapshot(kW, kH);
        Bytes current = previous;
        // Starting at 54 leaves the snapshot header equal in both frames, so only the pixel rows
        // differ, and each of them differs from its first pixel byte to its last.
        for (std::size_t i = 54; i < current.size(); ++i)
            current[i] = static_cast<std::uint8_t>(i * 31 + (i >> 9));
        fmt::FrameBuffer buffer = fmt::FrameBuffer::forScreen(kW, kH);
        // The flush sinks do nothing: the record is copied out of closedRecords() below, not taken
        // from what would be flushed.
        fmt::appendChangedRows(previous, current, screen, buffer, [](platform::ByteView) {});
        buffer.closeRecord(500, 400, 100, [](platform::ByteView) {});
        record.assign(buffer.closedRecords().begin(), buffer.closedRecords().end());
        // The cursor reads the first record into view, the one the benchmarks apply.
        fmt::RecordCursor cursor(record, screen.canvas_bytes);
        cursor.next(view);
    }
};

// A function-local static, so the costly build happens once, on the first call, outside any timed
// loop.
FullChange& fullChange() {
    static FullChange change;
    return change;
}

// Copies a buffer of one canvas's size 30 times and keeps the fastest. The value is computed once
// per process, so every benchmark divides by the same baseline.
double baselineMemcpyNs() {
    static const double ns = [] {
        Bytes from(fmt::layoutFor(kW, kH).canvas_bytes, 1), to(from.size());
        double best = 1e18;
        for (int i = 0; i < 30; ++i) {
            const auto start = std::chrono::steady_clock::now();
            std::memcpy(to.data(), from.data(), from.size());
            benchmark::DoNotOptimize(to.data());
            best = std::min(best, std::chrono::duration<double, std::nano>(
                                      std::chrono::steady_clock::now() - start)
                                      .count());
        }
        return best;
    }();
    return ns;
}

// The mean time per iteration divided by one memcpy: 3 ms a frame against a 0.5 ms copy reports 6.
void reportRatio(benchmark::State& state, double total_ns) {
    state.counters["x_memcpy"] =
        total_ns / static_cast<double>(state.iterations()) / baselineMemcpyNs();
}

template <typename Work>
void timed(benchmark::State& state, Work&& work) {
    double total_ns = 0;
    // Only work() is timed, so the benchmark library's own loop overhead stays out of total_ns.
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        work();
        total_ns +=
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
                .count();
    }
    reportRatio(state, total_ns);
}

void BM_ApplyFullChangeRecord(benchmark::State& state) {
    FullChange& f = fullChange();
    timed(state, [&] {
        // The same record is written onto the shared canvas on every iteration, so each run
        // repeats the full set of row writes.
        fmt::applyRecord(f.view, f.canvas.data());
        benchmark::DoNotOptimize(f.canvas.data());
    });
}

// Converts whatever f.canvas holds at the time: it starts as a blank snapshot and holds the
// changed rows once an apply benchmark has run.
void BM_FramePicture(benchmark::State& state) {
    FullChange& f = fullChange();
    timed(state,
          [&] { benchmark::DoNotOptimize(player::framePicture(f.canvas.data(), f.screen)); });
}

// The whole per-frame cost, applying the record and then converting, as the player does it for
// each frame it shows.
void BM_ApplyAndConvert(benchmark::State& state) {
    FullChange& f = fullChange();
    timed(state, [&] {
        fmt::applyRecord(f.view, f.canvas.data());
        benchmark::DoNotOptimize(player::framePicture(f.canvas.data(), f.screen));
    });
}

BENCHMARK(BM_ApplyFullChangeRecord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FramePicture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyAndConvert)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
