// Records the X screen for a number of seconds with the recorder's worker, as a recording
// started from the menu would, and prints the file's size (bench/recording_size.py).
//   qh-record-screen OUTPUT SECONDS
#include <QFileInfo>
#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/x11/x11_screen_source.h"
#include "recording/embedded/embedded_player.h"
#include "recording/recorder_pacing.h"
#include "recording/recording_worker.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT SECONDS\n", argv[0]);
        return 2;
    }
    // Set whatever the environment says, because the screen source captures the X screen.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    platform::x11::X11ScreenSource screen;
    recording::SteadyPacing pacing;
    recording::StopSignal stop;
    // The job points at screen, pacing and stop on this stack, which stay alive until after run
    // returns.
    recording::RecordingJob job;
    job.path = argv[1];
    job.player = recording::embeddedPlayer();
    job.screen = &screen;
    job.pacing = &pacing;
    job.stop = &stop;
    job.width_px = screen.screenSize().width();
    job.height_px = screen.screenSize().height();
    recording::RecordingWorker worker(job);
    // Checked before the stopper thread exists, so a failed create returns without leaving a
    // joinable thread behind.
    if (!worker.createFile()) return 1;
    // The stop comes SECONDS after this point, asked for from a separate thread while run occupies
    // the main one.
    std::thread stopper([&stop, seconds = std::stod(argv[2])] {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        stop.request();
    });
    worker.run({});
    stopper.join();
    const recording::RecordingResult& result = worker.result();
    if (result.outcome != recording::RecordingOutcome::kFinished) return 1;
    // The file size and the embedded player's size are printed separately, so the size script can
    // tell them apart.
    std::printf("frames %d\nbytes %lld\nplayer_bytes %zu\n", result.frame_count,
                static_cast<long long>(QFileInfo(QString::fromLocal8Bit(argv[1])).size()),
                recording::embeddedPlayer().size());
    return 0;
}
