// One pass of the recorder at the screen's size (1920 x 1080 under scripts/with-xvfb): the
// grab through the screen source's shared memory, the snapshot layout, the row comparison and
// the record in the frame buffer -- against its floor, the same grab plus one memcmp of two
// snapshots, measured in the same run. A second pair runs while a terminal prints without
// pause, so that every pass stores the rows it changed.
//   scripts/with-xvfb build/bin/recorder_pass_bench
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/bmp.h"
#include "platform/x11/x11_screen_source.h"
#include "recording/frame_recorder.h"
#include "recording/recorder_pacing.h"

extern char** environ;

namespace {

platform::x11::X11ScreenSource* g_source = nullptr;

void floorPass(benchmark::State& state) {
    QImage target;
    g_source->grabScreenInto(target);
    const std::size_t bytes = platform::bmp::fileSize(target.width(), target.height());
    platform::Bytes previous(bytes, 1), current(bytes, 1);
    for (auto _ : state) {
        if (!g_source->grabScreenInto(target)) state.SkipWithError("grab failed");
        benchmark::DoNotOptimize(std::memcmp(previous.data(), current.data(), bytes));
        benchmark::DoNotOptimize(target.constBits());
    }
}

void recorderPass(benchmark::State& state) {
    const QSize size = g_source->screenSize();
    std::size_t flushed_bytes = 0;
    recording::FrameRecorder frames(
        size.width(), size.height(), std::nullopt,
        [&](platform::ByteView records) { flushed_bytes += records.size(); });
    recording::SteadyPacing pacing;
    frames.pass(*g_source, pacing);  // the first pass stores the whole screen
    std::int64_t stored = 0;
    for (auto _ : state)
        if (frames.pass(*g_source, pacing) == recording::PassResult::kStored) ++stored;
    state.counters["stored"] = static_cast<double>(stored);
    state.counters["MB_out"] =
        static_cast<double>(flushed_bytes + frames.buffer().writeOffset()) / 1e6;
}

// A terminal that prints as fast as it can while the benchmark runs.
class PrintingTerminal {
  public:
    PrintingTerminal() {
        const char* argv[] = {"xterm",
                              "-geometry",
                              "120x40+0+0",
                              "-e",
                              "sh",
                              "-c",
                              "while true; do ls -l /usr/lib; done",
                              nullptr};
        if (posix_spawnp(&pid_, "xterm", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            pid_ = 0;
        std::this_thread::sleep_for(std::chrono::seconds(1));  // let it map and start printing
    }
    ~PrintingTerminal() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool running() const { return pid_ > 0; }

  private:
    pid_t pid_ = 0;
};

void BM_Floor_GrabAndMemcmp(benchmark::State& state) {
    floorPass(state);
}
void BM_RecorderPass_StillScreen(benchmark::State& state) {
    recorderPass(state);
}
void BM_Floor_GrabAndMemcmp_PrintingTerminal(benchmark::State& state) {
    PrintingTerminal terminal;
    if (!terminal.running()) state.SkipWithError("no xterm");
    floorPass(state);
}
void BM_RecorderPass_PrintingTerminal(benchmark::State& state) {
    PrintingTerminal terminal;
    if (!terminal.running()) state.SkipWithError("no xterm");
    recorderPass(state);
}

#define QH_PASS_BENCH(name)             \
    BENCHMARK(name)                     \
        ->Unit(benchmark::kMillisecond) \
        ->UseRealTime()                 \
        ->MinTime(2.0)                  \
        ->Repetitions(3)                \
        ->ReportAggregatesOnly(true)
QH_PASS_BENCH(BM_Floor_GrabAndMemcmp);
QH_PASS_BENCH(BM_RecorderPass_StillScreen);
QH_PASS_BENCH(BM_Floor_GrabAndMemcmp_PrintingTerminal);
QH_PASS_BENCH(BM_RecorderPass_PrintingTerminal);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "recorder_pass_bench: needs an X display (scripts/with-xvfb)\n");
        return 0;
    }
    QGuiApplication app(argc, argv);
    platform::x11::X11ScreenSource source;
    const QSize size = source.screenSize();
    std::printf("screen %dx%d, shared memory: %s\n", size.width(), size.height(),
                source.usesSharedMemory() ? "yes" : "no");
    g_source = &source;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
