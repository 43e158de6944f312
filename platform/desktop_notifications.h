// Short notices on the desktop (org.freedesktop.Notifications on the session bus): after an
// automatic save, where the picture went; after a recording, where it is. Where no session bus
// or no notification server is to be had, nothing is shown and nothing is said: a notice is a
// courtesy, never a condition of the work it reports.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <map>

namespace platform {

class DesktopNotifications : public QObject {
    Q_OBJECT
  public:
    static DesktopNotifications& instance();

    // Shows summary with body. A click on the notice (its default action) runs on_click on the
    // GUI thread; without on_click the notice offers no action. Returns at once: the server is
    // asked asynchronously.
    void notify(const QString& summary, const QString& body,
                std::function<void()> on_click = {});

  private slots:
    void onActionInvoked(uint id, const QString& action_key);
    void onNotificationClosed(uint id, uint reason);

  private:
    DesktopNotifications();
    bool listening_ = false;
    std::map<uint, std::function<void()>> clicks_;  // by the server's id of the notice
};

// The two notices of the program.
// After an automatic save into file_path: the file's name; a click opens its folder.
void notifyPictureSaved(const QString& file_path);
// After a recording was finished at file_path.
void notifyRecordingFinished(const QString& file_path);

}  // namespace platform
