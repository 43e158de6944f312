/*
 * Turns Screenshot portal answers into images for the capture code. screenshot checks it runs on
 * the GUI thread, calls callPortal with interactive and modal set alike, and hands the answer to
 * pictureFromScreenshotAnswer. That function maps each outcome to a picture or to a user-facing
 * failure kept in last_failure_. grabScreen remembers the size of each full-screen picture, and
 * screenSize prefers that size to the primary screen's. Window-state queries can only see this
 * process's own Qt windows, which are found by matching native handles.
 */
#include "platform/wayland/portal_screen_source.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>
#include <QThread>
#include <QUrl>
#include <QWindow>

#include "platform/wayland/wayland_services.h"

namespace platform::wayland {

namespace {

// Only windows that already have a platform window are compared; a handle matching none of our
// top-level windows gives null.
QWindow* ourWindow(WindowHandle handle) {
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->handle() && static_cast<WindowHandle>(window->winId()) == handle) return window;
    return nullptr;
}

QString failureText(const QString& detail) {
    return QStringLiteral("无法截取屏幕：%1").arg(detail);
}

}  // namespace

QImage pictureFromScreenshotAnswer(const PortalResponse& answer, QString* failure) {
    using Outcome = PortalResponse::Outcome;
    // Cleared first, so a success and a user's cancel both leave the failure empty.
    failure->clear();
    switch (answer.outcome) {
        case Outcome::Success:
            break;
        case Outcome::Cancelled:
            return {};  // the user said no: nothing to tell them
        case Outcome::Ended:
            *failure = failureText(QStringLiteral("桌面拒绝了截图请求。"));
            return {};
        case Outcome::TimedOut:
            *failure = failureText(QStringLiteral("桌面的截图服务没有应答。"));
            return {};
        case Outcome::CallFailed:
            *failure =
                failureText(QStringLiteral("桌面没有可用的截图服务（xdg-desktop-portal）。\n%1")
                                .arg(answer.error));
            return {};
    }
    // The picture comes as a "uri" result; only a file URL can be read, and a missing uri gives an
    // empty URL that fails this test too.
    const QUrl uri(answer.results.value(QStringLiteral("uri")).toString());
    if (!uri.isLocalFile()) {
        *failure =
            failureText(QStringLiteral("桌面给出的图片地址无法读取：%1").arg(uri.toString()));
        return {};
    }
    const QString path = uri.toLocalFile();
    QImageReader reader(path);
    QImage picture = reader.read();
    if (picture.isNull()) {
        *failure = failureText(
            QStringLiteral("无法读取桌面保存的图片 %1：%2").arg(path, reader.errorString()));
        return {};
    }
    // The file is removed only after a successful read, so a file that could not be decoded stays
    // where the portal put it.
    QFile::remove(path);
    // Whatever format the file held, callers always get the same pixel layout.
    return picture.convertToFormat(QImage::Format_RGB32);
}

PortalScreenSource::PortalScreenSource(QDBusConnection bus) : bus_(std::move(bus)) {}

QSize PortalScreenSource::screenSize() {
    if (last_size_.isValid()) return last_size_;
    // Qt gives the size in logical pixels; times the device pixel ratio it matches the pictures,
    // e.g. 1280x800 at ratio 2 gives 2560x1600.
    if (QScreen* primary = QGuiApplication::primaryScreen())
        return primary->size() * primary->devicePixelRatio();
    return {};
}

QImage PortalScreenSource::screenshot(bool interactive, int timeout_ms) {
    last_failure_.clear();
    // The wait runs an event loop, which only the GUI thread may do here.
    if (!qApp || QThread::currentThread() != qApp->thread()) {
        last_failure_ = failureText(QStringLiteral("只能在界面线程中截图。"));
        return {};
    }
    // One flag both asks for the portal's dialog and makes it modal; with false, no dialog is
    // asked for.
    const QVariantMap options{{QStringLiteral("interactive"), interactive},
                              {QStringLiteral("modal"), interactive}};
    const PortalResponse answer = callPortal(kScreenshotInterface, QStringLiteral("Screenshot"),
                                             {QString()}, options, timeout_ms, bus_);
    QImage picture = pictureFromScreenshotAnswer(answer, &last_failure_);
    return picture;
}

QImage PortalScreenSource::grabScreen() {
    QImage picture = screenshot(false, kScreenshotTimeout_ms);
    // Only full-screen grabs update last_size_, because a window chosen in chooseWindowPicture has
    // another size.
    if (!picture.isNull()) last_size_ = picture.size();
    return picture;
}

QImage PortalScreenSource::chooseWindowPicture() {
    return screenshot(true, kInteractiveTimeout_ms);
}

void PortalScreenSource::syncWithDisplay() {
    // Off the GUI thread the call does nothing.
    if (qApp && QThread::currentThread() == qApp->thread())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void PortalScreenSource::waitUntilWindowHidden(WindowHandle, int) {
    // A Wayland client is not told when the compositor has taken its window off the screen
    // (its closing animation included); the unmap is sent now, and the wait before the shot
    // covers the animation.
    syncWithDisplay();
}

bool PortalScreenSource::isWindowMinimized(WindowHandle handle) {
    const QWindow* window = ourWindow(handle);
    // A handle that is not one of our windows counts as not minimised.
    return window && (window->windowStates() & Qt::WindowMinimized);
}

bool PortalScreenSource::isWindowShownNormally(WindowHandle handle) {
    const QWindow* window = ourWindow(handle);
    // The window must be ours, visible and not minimised; an unknown handle gives false.
    return window && window->isVisible() && !(window->windowStates() & Qt::WindowMinimized);
}

QPoint PortalScreenSource::pointerPosition() {
    return QCursor::pos();
}

QString PortalScreenSource::recordingUnavailableReason() {
    return QStringLiteral("无法录象：在 Wayland 会话中还不能录象。");
}

std::unique_ptr<ScreenSource> createPortalScreenSource() {
    return std::make_unique<PortalScreenSource>();
}

}  // namespace platform::wayland
