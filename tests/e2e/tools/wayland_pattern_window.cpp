// A full-screen window with a known pattern, for the end-to-end tests on a Wayland desktop
// (the X11 tests use qh-pattern-window, which a Wayland compositor cannot place).
//   qh-wayland-pattern-window SEED
// The pixel at (x, y) of the screen is the one qh-pattern-window draws at (x, y) of its window
//   red (x * 3 + y * 7 + seed * 40) & 255, green (x * 11 + y * 5 + seed * 90) & 255,
//   blue ((x ^ y) * 13 + seed * 20) & 255
// at a scale of 1. Prints "ready WxH" once a frame of the full-screen size has been painted; runs
// until killed.
#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace {

QImage pattern(int width, int height, int seed) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgb((x * 3 + y * 7 + seed * 40) & 255, (x * 11 + y * 5 + seed * 90) & 255,
                          ((x ^ y) * 13 + seed * 20) & 255);
    }
    return image;
}

class PatternWindow : public QWidget {
  public:
    explicit PatternWindow(int seed) : seed_(seed) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setCursor(Qt::BlankCursor);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        if (picture_.size() != size()) picture_ = pattern(width(), height(), seed_);
        QPainter(this).drawImage(0, 0, picture_);
        const QSize screen = this->screen()->size();
        if (!announced_ && size() == screen) {
            announced_ = true;
            std::printf("ready %dx%d\n", width(), height());
            std::fflush(stdout);
        }
    }

  private:
    int seed_;
    QImage picture_;
    bool announced_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) return 2;
    PatternWindow window(std::atoi(argv[1]));
    window.setWindowTitle(QStringLiteral("qh pattern"));
    window.showFullScreen();
    return app.exec();
}
