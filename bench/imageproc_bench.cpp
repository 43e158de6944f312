// The image processor's pixel work on a 1920 x 1080 picture: each colour routine as the
// program runs it (a copy of the snapshot, then every pixel), each turn (a new snapshot), and
// the whole 确 定 road on the editor's canvas (snapshot, routine, new background picture).
// Every time is also reported against a baseline measured in the same run: one memcpy of the
// whole snapshot into a buffer that already exists (x_memcpy counter).
//   bench: build/bin/imageproc_bench --benchmark_repetitions=15
//          --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstring>

#include "imageproc/colour_routines.h"
#include "imageproc/panel_routines.h"
#include "imageproc/rotations.h"
#include "platform/bmp.h"
#include "platform/canvas.h"

namespace {

using platform::Bytes;
namespace pixels = imageproc::pixels;

constexpr int kW = 1920, kH = 1080;

// A screen-like picture: smooth gradients with some texture, every channel used.
const Bytes& picture() {
    static const Bytes bmp = [] {
        Bytes out = platform::bmp::blankSnapshot(kW, kH);
        const std::size_t stride = platform::bmp::rowStride(kW);
        for (int row = 0; row < kH; ++row)
            for (int x = 0; x < kW; ++x) {
                std::uint8_t* p = out.data() + 54 + stride * static_cast<std::size_t>(row) + 3 * x;
                p[0] = static_cast<std::uint8_t>(x * 255 / kW);
                p[1] = static_cast<std::uint8_t>(row * 255 / kH);
                p[2] = static_cast<std::uint8_t>((x * 7 + row * 13) & 0xFF);
            }
        return out;
    }();
    return bmp;
}

double baselineMemcpyNs() {
    static const double ns = [] {
        const Bytes& from = picture();
        Bytes to(from.size());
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

template <typename Work>
void timed(benchmark::State& state, Work&& work) {
    double total_ns = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        work();
        total_ns +=
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
                .count();
    }
    state.counters["x_memcpy"] =
        total_ns / static_cast<double>(state.iterations()) / baselineMemcpyNs();
}

// WorkImage: a copy of the source, changed in place.
template <typename Routine>
void colourRoutine(benchmark::State& state, Routine&& routine) {
    timed(state, [&] {
        Bytes work = picture();
        routine(pixels::Snapshot(work));
        benchmark::DoNotOptimize(work.data());
    });
}

void BM_Memcpy(benchmark::State& state) {
    Bytes to(picture().size());
    timed(state, [&] {
        std::memcpy(to.data(), picture().data(), to.size());
        benchmark::DoNotOptimize(to.data());
    });
}
void BM_Channel(benchmark::State& state) {
    colourRoutine(state, [](auto s) { pixels::adjustChannel(s, 30, imageproc::Channel::Red); });
}
void BM_Brightness(benchmark::State& state) {
    colourRoutine(state, [](auto s) { pixels::adjustBrightness(s, 30); });
}
void BM_ContrastUp(benchmark::State& state) {
    colourRoutine(state, [](auto s) { pixels::adjustContrast(s, 30); });
}
void BM_ContrastDown(benchmark::State& state) {
    colourRoutine(state, [](auto s) { pixels::adjustContrast(s, -30); });
}
void BM_SaturationUp(benchmark::State& state) {
    colourRoutine(state, [](auto s) { pixels::adjustSaturation(s, 30); });
}
void BM_SaturationDown(benchmark::State& state) {
    colourRoutine(state, [](auto s) { pixels::adjustSaturation(s, -30); });
}
template <typename Turn>
void turn(benchmark::State& state, Turn&& turn_of) {
    timed(state, [&] { benchmark::DoNotOptimize(turn_of(picture())); });
}
void BM_RotateLeft90(benchmark::State& state) {
    turn(state, pixels::rotateLeft90);
}
void BM_RotateRight90(benchmark::State& state) {
    turn(state, pixels::rotateRight90);
}
void BM_Rotate180(benchmark::State& state) {
    turn(state, pixels::rotate180);
}

// The whole 确 定 road of a page on the canvas, as the user waits for it.
void BM_CanvasBrightnessOk(benchmark::State& state) {
    platform::Canvas canvas;
    canvas.setImage(platform::imageFromBmp(picture()));
    timed(state, [&] {
        const Bytes undo = canvas.bmpSnapshot();
        imageproc::AdjustBrightness(undo, canvas, 130);
        benchmark::DoNotOptimize(canvas.bmpSnapshot());
    });
}
void BM_CanvasRotateOk(benchmark::State& state) {
    platform::Canvas canvas;
    canvas.setImage(platform::imageFromBmp(picture()));
    timed(state, [&] {
        const Bytes undo = canvas.bmpSnapshot();
        imageproc::RotateRight90(canvas);
        benchmark::DoNotOptimize(canvas.bmpSnapshot());
    });
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Channel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Brightness)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContrastUp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContrastDown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaturationUp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaturationDown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotateLeft90)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotateRight90)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rotate180)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasBrightnessOk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasRotateOk)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
