// Saving a 1920 x 1080 picture as PNG and as JPEG the way the program does it (the canvas's
// BMP snapshot, "temp.bmp", the conversion, the target written and renamed into place),
// against GraphicsMagick's own `gm convert` of the same BMP file in the same run. Prints the
// ratio of the medians, ours / gm convert; the goal is at most 1.2.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "capture/picture_files.h"
#include "platform/canvas.h"

extern char** environ;

namespace {

QTemporaryDir* g_dir = nullptr;
platform::Canvas* g_canvas = nullptr;
QString g_source_bmp;  // the same picture as a BMP file, for gm convert

// A screen-like picture: a gradient desktop, windows with title bars, text, and a photo-like
// area of fine detail. Neither flat nor noise, so both encoders do representative work.
QImage screenLikePicture() {
    QImage image(1920, 1080, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, 1080);
    sky.setColorAt(0, QColor(30, 60, 120));
    sky.setColorAt(1, QColor(160, 190, 220));
    p.fillRect(image.rect(), sky);
    for (int w = 0; w < 4; ++w) {
        const QRect frame(80 + w * 420, 60 + w * 180, 760, 520);
        p.fillRect(frame, QColor(245, 245, 245));
        p.fillRect(frame.adjusted(0, 0, 0, -frame.height() + 28), QColor(40 + w * 30, 90, 160));
        p.setPen(Qt::black);
        for (int line = 0; line < 22; ++line)
            p.drawText(
                frame.left() + 12, frame.top() + 52 + line * 20,
                QStringLiteral("青禾影匠 line %1: the quick brown fox jumps over the lazy dog %2")
                    .arg(line)
                    .arg(w * 100 + line));
    }
    for (int y = 700; y < 1060; ++y)
        for (int x = 1300; x < 1900; ++x)
            image.setPixel(x, y, qRgb((x * 3 + y) % 256, (x ^ y) % 256, (x * y / 97) % 256));
    return image;
}

void saveLikeTheProgram(benchmark::State& state, capture::PictureFormat format, const char* name) {
    const QString target = g_dir->filePath(QString::fromLatin1(name));
    for (auto _ : state) {
        const platform::Bytes snapshot = g_canvas->bmpSnapshot();
        if (capture::writeTemporaryBmp(snapshot) != capture::WriteResult::Written ||
            capture::convertTemporaryBmp(target, format) != capture::WriteResult::Written) {
            state.SkipWithError("the save failed");
            break;
        }
    }
}

void gmConvert(benchmark::State& state, std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        pid_t pid = 0;
        int status = 0;
        if (posix_spawnp(&pid, "gm", nullptr, nullptr, argv.data(), environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("gm convert failed");
            break;
        }
    }
}

std::string target(const char* name) {
    return g_dir->filePath(QString::fromLatin1(name)).toStdString();
}

// Keeps the median real time of every benchmark for the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.aggregate_name == "median")
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    platform::Canvas canvas;
    canvas.setImage(screenLikePicture());
    g_canvas = &canvas;
    g_source_bmp = dir.filePath(QStringLiteral("screen.bmp"));
    {
        const platform::Bytes bmp = canvas.bmpSnapshot();
        QFile file(g_source_bmp);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(reinterpret_cast<const char*>(bmp.data()),
                       static_cast<qint64>(bmp.size())) != static_cast<qint64>(bmp.size()))
            return 1;
    }
    const std::string source = g_source_bmp.toStdString();

    auto configure = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(5);
        b->ReportAggregatesOnly(true);
    };
    configure(benchmark::RegisterBenchmark("png/ours", saveLikeTheProgram,
                                           capture::PictureFormat::Png, "ours.png"));
    configure(benchmark::RegisterBenchmark(
        "png/gm_convert", gmConvert,
        std::vector<std::string>{"gm", "convert", source, "PNG24:" + target("gm.png")}));
    configure(benchmark::RegisterBenchmark("jpeg/ours", saveLikeTheProgram,
                                           capture::PictureFormat::Jpeg, "ours.jpg"));
    configure(benchmark::RegisterBenchmark(
        "jpeg/gm_convert", gmConvert,
        std::vector<std::string>{"gm", "convert", "-quality", "75", source, target("gm.jpg")}));

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* format : {"png", "jpeg"}) {
        const std::string key = format;
        if (!reporter.medians.count(key + "/ours") || !reporter.medians.count(key + "/gm_convert"))
            continue;
        std::printf("%s: ours / gm convert = %.2f (goal <= 1.20)\n", format,
                    reporter.medians[key + "/ours"] / reporter.medians[key + "/gm_convert"]);
    }
    // Equal work: the same encoder settings give files of the same size.
    for (const char* name : {"ours.png", "gm.png", "ours.jpg", "gm.jpg"})
        std::printf(
            "%s: %lld bytes\n", name,
            static_cast<long long>(QFileInfo(dir.filePath(QString::fromLatin1(name))).size()));
    benchmark::Shutdown();
    return 0;
}
