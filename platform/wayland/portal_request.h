// One request to an xdg-desktop-portal interface (Screenshot, ScreenCast, GlobalShortcuts...)
// and its answer, over QtDBus.
//
// A portal method returns at once with the object path of an org.freedesktop.portal.Request;
// the answer comes later as that object's Response(u code, a{sv} results) signal. A quick
// answer can arrive before the method's reply, so the request subscribes first, to the path it
// can predict: /org/freedesktop/portal/desktop/request/SENDER/TOKEN, where SENDER is our unique
// bus name without the ':' and with '.' as '_', and TOKEN the handle_token option it adds to
// the call. Should the portal answer with another path (portals older than 0.9 did), that one
// is followed instead.
//
// Every portal request method takes its options (a{sv}) as its last argument; `arguments` are
// the ones before it (for Screenshot: the parent window, "" for none).
//
// Asynchronous use:
//     auto* request = new PortalRequest(QDBusConnection::sessionBus(), this);
//     connect(request, &PortalRequest::finished, this, [](const PortalResponse& answer) {...});
//     request->start(kScreenshotInterface, QStringLiteral("Screenshot"), {QString()},
//                    {{QStringLiteral("interactive"), false}}, 30000);
// Blocking use (GUI thread; input events wait, paints and D-Bus go on):
//     const PortalResponse answer = callPortal(kScreenshotInterface, ..., 30000);
// `finished` comes exactly once per start: with the portal's answer, a failed call, the time
// limit (the request is then closed on the portal, which takes down any dialog it showed) or
// cancel().
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>

class QDBusPendingCallWatcher;

namespace platform::wayland {

inline const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
inline const QString kScreenshotInterface = QStringLiteral("org.freedesktop.portal.Screenshot");

struct PortalResponse {
    enum class Outcome {
        Success,     // the portal's code 0: results hold the answer
        Cancelled,   // code 1 (the user said no), or cancel()
        Ended,       // code 2: the portal ended the request some other way
        TimedOut,    // no answer within the time limit
        CallFailed,  // the method call failed: no portal, no such method, bad arguments...
    };
    Outcome outcome = Outcome::CallFailed;
    QVariantMap results;
    QString error;  // the D-Bus error's name and message, for CallFailed
    bool succeeded() const { return outcome == Outcome::Success; }
};

// A fresh token for the handle_token or session_handle_token option: unique in this process,
// made of the characters an object path allows.
QString newPortalToken();
// The object path a portal will give a request (kind "request") or a session (kind "session")
// made with this token by this connection.
QString portalObjectPath(const QDBusConnection& bus, const QString& kind, const QString& token);

class PortalRequest : public QObject {
    Q_OBJECT
  public:
    explicit PortalRequest(QDBusConnection bus = QDBusConnection::sessionBus(),
                           QObject* parent = nullptr);
    ~PortalRequest() override;

    // Calls interface.method(arguments..., options + handle_token) on the portal. A call that
    // cannot even be sent finishes before start returns. One request per object: a second
    // start while the first is pending is refused (finished with CallFailed).
    void start(const QString& interface, const QString& method, const QVariantList& arguments,
               QVariantMap options, int timeout_ms);
    // Closes a pending request on the portal and finishes it as Cancelled.
    void cancel();
    bool isPending() const { return pending_; }
    // The Request object's path (predicted until the portal replies).
    QString requestPath() const { return path_; }

  signals:
    void finished(const platform::wayland::PortalResponse& response);

  private slots:
    void onResponse(uint code, const QVariantMap& results);
    void onCallReplied(QDBusPendingCallWatcher* watcher);
    void onTimeout();

  private:
    bool subscribe(const QString& path);
    void unsubscribe();
    void closeOnPortal();
    void finish(PortalResponse response);

    QDBusConnection bus_;
    QString path_;
    bool subscribed_ = false;
    bool pending_ = false;
    bool started_ = false;
    QTimer timer_;
};

// Runs one request to its end in a local event loop; input events wait until it returns.
PortalResponse callPortal(const QString& interface, const QString& method,
                          const QVariantList& arguments, const QVariantMap& options, int timeout_ms,
                          QDBusConnection bus = QDBusConnection::sessionBus());

}  // namespace platform::wayland
Q_DECLARE_METATYPE(platform::wayland::PortalResponse)
