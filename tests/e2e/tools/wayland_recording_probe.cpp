// Records a changing full-screen window in a Wayland session the way the program records
// there: the session's screen source with the desktop's ScreenCast portal and its PipeWire
// stream, the program's recorder, its file. For the Wayland end-to-end test.
//   qh-wayland-recording-probe RECORDING STAGE_FOLDER STAGES HOLD_MS
// Shows stages 0 .. STAGES-1 full screen, each one HOLD_MS after the stream has shown it,
// and writes each stage's picture as STAGE_FOLDER/stage-K.png. Prints "recording" once the
// recorder runs, "pointer X Y" (the stream's pointer at the end) and "ended OUTCOME FRAMES"
// when the file is complete, OUTCOME being "finished" (stopped after the last stage) or
// "stream-ended" (the desktop stopped sharing before). Exit status 0 for a complete file.
// With "-" for RECORDING it only shows the stages (for a recording that the program itself
// makes), printing "showing" at the first and "shown" after the last.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "platform/screen_source.h"
#include "platform/wayland/screencast_screen_source.h"
#include "recording/recorder.h"

namespace {

// How long the stream may take to show what the window painted.
constexpr int kShownTimeout_ms = 15'000;

QImage stagePicture(QSize size_px, int stage) {
    QImage picture(size_px, QImage::Format_RGB32);
    picture.fill(QColor::fromHsv((stage * 67) % 360, 200, 220));
    QPainter painter(&picture);
    // Blocks that move from stage to stage, so that rows change in part and in whole.
    for (int block = 0; block < 12; ++block) {
        const int x = (block * 97 + stage * 53) % std::max(1, size_px.width() - 80);
        const int y = (block * 59 + stage * 31) % std::max(1, size_px.height() - 60);
        painter.fillRect(x, y, 80, 60,
                         QColor::fromRgb((block * 40 + stage * 90) % 256, (block * 17) % 256,
                                         (stage * 77) % 256));
    }
    return picture;
}

class StageWindow : public QWidget {
  public:
    void showStage(const QImage& picture) {
        picture_ = picture;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(QRect(QPoint(0, 0), size()), picture_);
    }

  private:
    QImage picture_;
};

// Runs events until the stream's picture equals the stage's (in colour; the fourth byte aside).
// When it never does, what the stream showed last goes beside the stages, for the log.
bool waitUntilShown(platform::ScreenSource& source, const QImage& stage, const QDir& folder,
                    const bool& recording_ended) {
    QElapsedTimer waited;
    waited.start();
    QImage grabbed;
    while (waited.elapsed() < kShownTimeout_ms && !recording_ended) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (source.grabScreenInto(grabbed) && grabbed == stage) return true;
    }
    grabbed.save(folder.filePath(QStringLiteral("stream-at-timeout.png")));
    return false;
}

void holdFor(int hold_ms, const bool& recording_ended) {
    QElapsedTimer held;
    held.start();
    while (held.elapsed() < hold_ms && !recording_ended)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

const char* outcomeName(recording::RecordingOutcome outcome) {
    switch (outcome) {
        case recording::RecordingOutcome::kFinished:
            return "finished";
        case recording::RecordingOutcome::kScreenStreamEnded:
            return "stream-ended";
        default:
            return "other";  // the test expects one of the two above
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s RECORDING STAGE_FOLDER STAGES HOLD_MS\n", argv[0]);
        return 2;
    }
    const QString recording_path = QString::fromLocal8Bit(argv[1]);
    const QDir stage_folder(QString::fromLocal8Bit(argv[2]));
    const int stages = std::atoi(argv[3]);
    const int hold_ms = std::atoi(argv[4]);

    platform::wayland::ScreenCastScreenSource source(
        std::make_unique<platform::FakeScreenSource>());
    QString error;
    if (!source.startRecordingStream(error)) {
        std::fprintf(stderr, "no screencast: %s\n", qPrintable(error));
        return 1;
    }
    const QSize screen_px = source.screenSize();
    StageWindow window;
    window.showFullScreen();

    bool ended = false;
    QImage stage = stagePicture(screen_px, 0);
    stage.save(stage_folder.filePath(QStringLiteral("stage-0.png")));
    window.showStage(stage);
    if (!waitUntilShown(source, stage, stage_folder, ended)) {
        std::fprintf(stderr, "the stream never showed stage 0\n");
        return 1;
    }

    const bool record = recording_path != QLatin1String("-");
    recording::Recorder recorder;
    recorder.setScreenSource(&source);
    recording::RecordingResult result;
    QObject::connect(&recorder, &recording::Recorder::recordingEnded,
                     [&](const recording::RecordingResult& r) {
                         result = r;
                         ended = true;
                     });
    recording::RecordingResult refused;
    if (record && recorder.LaunchRecorder(recording_path, &refused)) {
        std::fprintf(stderr, "the recorder refused to start\n");
        return 1;
    }
    std::printf(record ? "recording\n" : "showing\n");
    std::fflush(stdout);
    holdFor(hold_ms, ended);
    for (int k = 1; k < stages && !ended; ++k) {
        stage = stagePicture(screen_px, k);
        stage.save(stage_folder.filePath(QStringLiteral("stage-%1.png").arg(k)));
        window.showStage(stage);
        if (!waitUntilShown(source, stage, stage_folder, ended)) {
            if (ended) break;
            std::fprintf(stderr, "the stream never showed stage %d\n", k);
            return 1;
        }
        holdFor(hold_ms, ended);
    }
    if (!record) {
        std::printf("shown\n");
        return 0;
    }
    const QPoint pointer = source.pointerPosition();
    if (!ended) recorder.RequestRecorderStop();
    QElapsedTimer finishing;
    finishing.start();
    while (!ended && finishing.elapsed() < kShownTimeout_ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    source.stopRecordingStream();
    std::printf("pointer %d %d\nended %s %d\n", pointer.x(), pointer.y(),
                ended ? outcomeName(result.outcome) : "never", result.frame_count);
    const bool complete = result.outcome == recording::RecordingOutcome::kFinished ||
                          result.outcome == recording::RecordingOutcome::kScreenStreamEnded;
    return ended && complete ? 0 : 1;
}
