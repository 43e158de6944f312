/*
 * Sends desktop notices to the freedesktop notification server over the session bus, and runs a
 * callback when the user clicks one. The first notify subscribes to the server's ActionInvoked and
 * NotificationClosed signals. Each Notify call is asynchronous, and its reply's id is stored with
 * the callback in clicks_. A click on the default action looks up that id and runs its callback,
 * and a closed notice drops its entry. notifyPictureSaved and notifyRecordingFinished are the
 * program's two shortcuts onto notify.
 */
#include "platform/desktop_notifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QVariantMap>

#include "platform/dialogs.h"
#include "platform/shell_open.h"

namespace platform {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kDefaultAction = QStringLiteral("default");
constexpr int kServerDecidesTimeout = -1;
}  // namespace

DesktopNotifications& DesktopNotifications::instance() {
    static auto* notifications = new DesktopNotifications;  // lives as long as the program
    return *notifications;
}

DesktopNotifications::DesktopNotifications() = default;

void DesktopNotifications::notify(const QString& summary, const QString& body,
                                  std::function<void()> on_click) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    // Subscribes only once, on the first notice sent while the bus is connected. Without a
    // connected bus nothing is sent and nothing is subscribed.
    if (!listening_) {
        bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                    SLOT(onActionInvoked(uint, QString)));
        bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                    SLOT(onNotificationClosed(uint, uint)));
        listening_ = true;
    }
    QStringList actions;
    // Actions come as key and label pairs. Only the key "default" is matched on a click, so a
    // notice without on_click carries no actions at all.
    if (on_click) actions << kDefaultAction << QStringLiteral("打开文件夹");
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("qinghe"));
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                       QStringLiteral("Notify"));
    // Notify's arguments in order: application name, replaces-id 0 (a new notice), icon, summary,
    // body, actions, hints and timeout.
    call << kProgramName << 0u << QStringLiteral("qinghe") << summary << body << actions << hints
         << kServerDecidesTimeout;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, on_click = std::move(on_click)](QDBusPendingCallWatcher* done) {
                const QDBusPendingReply<uint> reply = *done;
                // No server: the notice is simply not shown.
                if (!reply.isError() && on_click) clicks_[reply.value()] = on_click;
                done->deleteLater();
            });
}

void DesktopNotifications::onActionInvoked(uint id, const QString& action_key) {
    const auto found = clicks_.find(id);
    if (found == clicks_.end() || action_key != kDefaultAction) return;
    // Copies the callback before running it, so it stays alive even if its map entry is erased
    // while it runs.
    const std::function<void()> on_click = found->second;
    on_click();
}

void DesktopNotifications::onNotificationClosed(uint id, uint) {
    clicks_.erase(id);
}

void notifyPictureSaved(const QString& file_path) {
    const QFileInfo file(file_path);
    const QString folder = file.absolutePath();
    DesktopNotifications::instance().notify(QStringLiteral("截屏图片已保存"), file.fileName(),
                                            [folder] { openWithDefaultAction(folder); });
}

void notifyRecordingFinished(const QString& file_path) {
    DesktopNotifications::instance().notify(QStringLiteral("录象文件已保存"), file_path);
}

}  // namespace platform
