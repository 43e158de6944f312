// One mouse move while dragging the selection frame over a frozen 1920 x 1080 screen: the
// move handler plus the repaint it causes, until the pixels have gone to the display. The
// baseline in the same run repaints the whole frozen picture on every move (the simple way).
// Runs on the X display when there is one (scripts/with-xvfb), else offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <cstdio>

#include "capture/selection_overlay.h"

namespace {

capture::SelectionOverlay* g_overlay = nullptr;
int g_step = 0;

void moveTo(QWidget* panel, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), panel->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &move);
}

// Each move goes somewhere new, so the frame always changes.
QPoint nextPoint() {
    ++g_step;
    return {400 + (g_step * 37) % 1200, 300 + (g_step * 23) % 700};
}

void BM_MoveFrame(benchmark::State& state) {
    QWidget* panel = g_overlay->panel();
    const bool full_repaint = state.range(0) != 0;
    for (auto _ : state) {
        moveTo(panel, nextPoint());
        if (full_repaint) panel->update();
        QCoreApplication::processEvents();  // paints and hands the pixels to the display
    }
    state.SetLabel(full_repaint ? "whole picture repainted (baseline)" : "changed strips only");
}
BENCHMARK(BM_MoveFrame)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Repetitions(300)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

QImage frozenScreen(int width_px, int height_px) {
    QImage screen(width_px, height_px, QImage::Format_RGB32);
    for (int y = 0; y < height_px; ++y) {
        auto* row = reinterpret_cast<QRgb*>(screen.scanLine(y));
        for (int x = 0; x < width_px; ++x) row[x] = qRgb(x * 3 + y, x ^ y, y * 5);
    }
    return screen;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    QApplication app(argc, argv);
    const QRect screen(0, 0, 1920, 1080);
    capture::SelectionOverlay overlay(screen);
    overlay.panel()->setBackgroundPicture(frozenScreen(screen.width(), screen.height()));
    overlay.show();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(200, 150), QPointF(200, 150),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(overlay.panel(), &press);
    g_overlay = &overlay;
    std::printf("platform %s, overlay %dx%d\n", qPrintable(QGuiApplication::platformName()),
                screen.width(), screen.height());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
