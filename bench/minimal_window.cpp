// Baseline for the start-up benchmark: the smallest Qt Widgets program that shows a window.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("qh-minimal-window"));
    window.resize(800, 570);
    window.show();
    return app.exec();
}
