// A full-screen grab through the program's screen source against the bare MIT-SHM request it
// is built on (the server copying the root into shared memory), measured in the same run.
// Needs an X display: run it through scripts/with-xvfb (1920 x 1080 there).
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>

#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_screen_source.h"

namespace {

// The baseline: one xcb_shm_get_image of the whole root into a segment, nothing else.
class RawShmGrab {
  public:
    // Maps an anonymous memory file of width × height × 4 bytes (8,294,400 at 1920 × 1080) and
    // hands its descriptor to the X server as a shared memory segment, so each grab is only the
    // server's copy into memory both sides see.
    RawShmGrab(xcb_connection_t* c, xcb_window_t root, int width, int height)
        : c_(c), root_(root), width_(width), height_(height) {
        size_ = static_cast<std::size_t>(width) * height * 4;
        const int fd = memfd_create("bench-grab", MFD_CLOEXEC);
        // Any failure here aborts, since a baseline that cannot grab would make the comparison
        // meaningless.
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(size_)) != 0) std::abort();
        memory_ = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        seg_ = xcb_generate_id(c);
        // The checked attach waits for the server's answer, so a refused segment is caught before
        // any grab is timed.
        xcb_generic_error_t* error =
            xcb_request_check(c, xcb_shm_attach_fd_checked(c, seg_, fd, 0));
        if (error || memory_ == MAP_FAILED) std::abort();
    }
    // Detaches before unmapping; the flush sends the detach request at once rather than leaving it
    // queued on the shared connection.
    ~RawShmGrab() {
        xcb_shm_detach(c_, seg_);
        xcb_flush(c_);
        munmap(memory_, size_);
    }
    // Waiting for the reply makes each grab a full round trip: the pixels are in the segment once
    // the reply arrives. The plane mask of all ones asks for every bit of each pixel.
    bool grab() {
        auto* reply = xcb_shm_get_image_reply(
            c_,
            xcb_shm_get_image(c_, root_, 0, 0, static_cast<std::uint16_t>(width_),
                              static_cast<std::uint16_t>(height_), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                              seg_, 0),
            nullptr);
        // Only whether a reply came back matters; the reply itself is freed unread.
        const bool ok = reply != nullptr;
        std::free(reply);
        return ok;
    }
    const void* memory() const { return memory_; }

  private:
    xcb_connection_t* c_;
    xcb_window_t root_;
    int width_, height_;
    std::size_t size_ = 0;
    void* memory_ = nullptr;
    xcb_shm_seg_t seg_ = 0;
};

// Both pointers are set in main before the benchmarks run and point at objects that live until
// main returns.
platform::x11::X11ScreenSource* g_source = nullptr;
RawShmGrab* g_raw = nullptr;

void BM_RawShmGrab(benchmark::State& state) {
    for (auto _ : state) {
        if (!g_raw->grab()) state.SkipWithError("shm grab failed");
        benchmark::DoNotOptimize(g_raw->memory());
    }
}
BENCHMARK(BM_RawShmGrab)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_ScreenSourceGrabInto(benchmark::State& state) {
    QImage target;
    // One untimed grab first, so the target image already has its size and memory when timing
    // starts.
    g_source->grabScreenInto(target);
    for (auto _ : state) {
        if (!g_source->grabScreenInto(target)) state.SkipWithError("grab failed");
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_ScreenSourceGrabInto)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// What a capture uses: a plain image of its own with the fourth bytes set (one extra pass).
void BM_ScreenSourceGrabScreen(benchmark::State& state) {
    for (auto _ : state) {
        // A fresh image every pass, so its allocation is part of the measured time.
        QImage image = g_source->grabScreen();
        if (image.isNull()) state.SkipWithError("grab failed");
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ScreenSourceGrabScreen)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "screen_grab_bench: needs an X display (scripts/with-xvfb)\n");
        // Returns 0, so a run without a display does not count as a failure.
        return 0;
    }
    QGuiApplication app(argc, argv);
    platform::x11::X11ScreenSource source;
    const QSize size = source.screenSize();
    std::printf("screen %dx%d, shared memory: %s\n", size.width(), size.height(),
                source.usesSharedMemory() ? "yes" : "no");
    // Uses the program's own connection and root at the source's screen size, so both grabs copy
    // the same area.
    RawShmGrab raw(platform::x11::connection(), platform::x11::rootWindow(), size.width(),
                   size.height());
    g_source = &source;
    g_raw = &raw;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
