// Saving as through the program's own save path, for all ten formats: the save dialog answers
// with a name (the moment it closes), then SaveCanvasAs does everything the program does until
// the file is in place (snapshot, "temp.bmp", conversion, the target written and renamed).
// Against it, `gm convert` of the same BMP file to the same folder in the same run. The files
// go to a folder beside the program, as the pictures folder is, not to a memory file system.
// Prints the ratio of the medians per format, ours / gm convert; the goal is at most 1.2.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "capture/save_as.h"
#include "platform/canvas.h"
#include "platform/dialogs.h"

extern char** environ;

namespace {

QString g_folder;
platform::Canvas* g_canvas = nullptr;
QWidget* g_window = nullptr;
std::string g_source_bmp;

// A screen-like picture: a gradient desktop, windows with title bars and text, and an area of
// fine detail; neither flat nor noise, so every encoder does representative work.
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
            p.drawText(frame.left() + 12, frame.top() + 52 + line * 20,
                       QStringLiteral("青禾影匠 line %1: the quick brown fox %2")
                           .arg(line)
                           .arg(w * 100 + line));
    }
    for (int y = 700; y < 1060; ++y)
        for (int x = 1300; x < 1900; ++x)
            image.setPixel(x, y, qRgb((x * 3 + y) % 256, (x ^ y) % 256, (x * y / 97) % 256));
    return image;
}

// The save dialog as a user closes it: with the chosen name, at once. A message box would
// mean the save failed.
class AnsweringDialogs final : public platform::DialogSeam {
  public:
    QString answer;
    bool failed = false;
    int messageBox(QWidget*, const QString&, int, const QString&) override {
        failed = true;
        return 0;
    }
    std::optional<QString> fileDialog(const platform::FileDialogRequest&) override {
        return answer;
    }
    std::optional<QString> browseForFolder(QWidget*, const QString&) override {
        return std::nullopt;
    }
    int execModal(QDialog&) override { return 0; }
};
AnsweringDialogs g_dialogs;

void saveThroughTheProgram(benchmark::State& state, std::string extension) {
    g_dialogs.answer = g_folder + QStringLiteral("/ours.") + QString::fromStdString(extension);
    for (auto _ : state) {
        capture::SaveCanvasAs(g_window, *g_canvas);
        if (g_dialogs.failed) {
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

struct Format {
    std::string extension;
    std::vector<std::string> gm_options;  // what makes gm write what the program writes
    std::string gm_prefix;                // the coder, where the extension does not name it
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Beside the program, on the disk the pictures folder is on.
    QTemporaryDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/save-path-XXXXXX"));
    if (!dir.isValid()) return 1;
    g_folder = dir.path();
    platform::setDialogs(&g_dialogs);
    QWidget window;
    g_window = &window;
    platform::Canvas canvas(&window);
    canvas.setImage(screenLikePicture());
    g_canvas = &canvas;
    g_source_bmp = dir.filePath(QStringLiteral("screen.bmp")).toStdString();
    {
        const platform::Bytes bmp = canvas.bmpSnapshot();
        QFile file(QString::fromStdString(g_source_bmp));
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(reinterpret_cast<const char*>(bmp.data()),
                       static_cast<qint64>(bmp.size())) != static_cast<qint64>(bmp.size()))
            return 1;
    }

    const std::vector<Format> formats = {
        {"bmp", {}, "BMP3:"},
        {"jpg", {"-quality", "75", "-interlace", "None"}, ""},
        {"tiff", {"-compress", "None"}, ""},
        {"png", {}, "PNG24:"},
        {"ppm", {}, ""},
        {"pgm", {}, ""},
        {"pbm", {}, ""},
        {"pcx", {}, ""},
        {"pics", {}, "PICT:"},
        {"sgi", {}, ""},
    };
    auto configure = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(5);
        b->ReportAggregatesOnly(true);
    };
    for (const Format& f : formats) {
        configure(benchmark::RegisterBenchmark((f.extension + "/ours").c_str(),
                                               saveThroughTheProgram, f.extension));
        std::vector<std::string> args{"gm", "convert"};
        args.insert(args.end(), f.gm_options.begin(), f.gm_options.end());
        args.push_back(g_source_bmp);
        args.push_back(f.gm_prefix + dir.filePath(QStringLiteral("gm.")).toStdString() +
                       f.extension);
        configure(
            benchmark::RegisterBenchmark((f.extension + "/gm_convert").c_str(), gmConvert, args));
    }

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-5s %10s %10s %8s %12s %12s\n", "", "ours ms", "gm ms", "ratio", "ours bytes",
                "gm bytes");
    for (const Format& f : formats) {
        const std::string ours = f.extension + "/ours";
        const std::string gm = f.extension + "/gm_convert";
        if (!reporter.medians.count(ours) || !reporter.medians.count(gm)) continue;
        const auto bytes = [&](const char* stem) {
            return static_cast<long long>(
                QFileInfo(
                    dir.filePath(QString::fromLatin1(stem) + QString::fromStdString(f.extension)))
                    .size());
        };
        std::printf("%-5s %10.1f %10.1f %8.2f %12lld %12lld\n", f.extension.c_str(),
                    reporter.medians[ours], reporter.medians[gm],
                    reporter.medians[ours] / reporter.medians[gm], bytes("ours."), bytes("gm."));
    }
    std::printf("goal: every ratio <= 1.20\n");
    platform::setDialogs(nullptr);
    benchmark::Shutdown();
    return 0;
}
