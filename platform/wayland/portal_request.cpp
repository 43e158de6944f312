/*
 * Runs one portal method call through to its Response signal. start predicts the Request object
 * path from a fresh token and subscribes to Response there. It then sends the call asynchronously
 * with the token added to the options, and starts the time limit; the method's reply may move the
 * subscription to another path. Whichever comes first of Response, a failed reply, the timer or
 * cancel goes through finish, which clears pending_ so the rest are ignored, then emits finished.
 * callPortal wraps this in a local event loop for callers that must block.
 */
#include "platform/wayland/portal_request.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEventLoop>
#include <QRandomGenerator>
#include <atomic>

namespace platform::wayland {

QString newPortalToken() {
    // Static and atomic, so tokens from every PortalRequest and every thread count up without
    // repeats; the number alone keeps them unique within the process.
    static std::atomic<unsigned> counter{0};
    // The random part keeps tokens apart across instances sharing a bus name (never the case
    // for a unique name, but cheap).
    return QStringLiteral("qinghe_%1_%2")
        .arg(++counter)
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

QString portalObjectPath(const QDBusConnection& bus, const QString& kind, const QString& token) {
    // A unique name such as ":1.42" becomes "1_42", giving
    // /org/freedesktop/portal/desktop/request/1_42/TOKEN for kind "request".
    QString sender = bus.baseService();
    if (sender.startsWith(QLatin1Char(':'))) sender.remove(0, 1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return kPortalPath + QLatin1Char('/') + kind + QLatin1Char('/') + sender + QLatin1Char('/') +
           token;
}

PortalRequest::PortalRequest(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
    // Single-shot, so the time limit fires once per request; finish stops it when the answer comes
    // first.
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &PortalRequest::onTimeout);
}

PortalRequest::~PortalRequest() {
    // A dialog the portal still shows for us would outlive us otherwise.
    if (pending_) closeOnPortal();
    // Drops the match so the bus no longer delivers Response to a destroyed object.
    unsubscribe();
}

bool PortalRequest::subscribe(const QString& path) {
    // Drops any earlier match first, so at most one Response subscription is live per object.
    unsubscribe();
    path_ = path;
    subscribed_ = bus_.connect(kPortalService, path_, kRequestInterface, QStringLiteral("Response"),
                               this, SLOT(onResponse(uint, QVariantMap)));
    return subscribed_;
}

void PortalRequest::unsubscribe() {
    if (!subscribed_) return;
    bus_.disconnect(kPortalService, path_, kRequestInterface, QStringLiteral("Response"), this,
                    SLOT(onResponse(uint, QVariantMap)));
    subscribed_ = false;
}

void PortalRequest::start(const QString& interface, const QString& method,
                          const QVariantList& arguments, QVariantMap options, int timeout_ms) {
    // started_ is never reset, so any second start is refused, even after the first has finished;
    // the refusal is emitted directly and leaves pending_ and the timer untouched.
    if (started_) {
        PortalResponse refused;
        refused.error = QStringLiteral("a portal request object serves one request");
        emit finished(refused);
        return;
    }
    started_ = true;
    // Set before the checks below so that finish, which clears it, works the same for the early
    // failures; those emit finished before start returns, so callers must connect first.
    pending_ = true;
    if (!bus_.isConnected()) {
        PortalResponse failed;
        failed.error = QStringLiteral("no session bus: %1").arg(bus_.lastError().message());
        finish(failed);
        return;
    }
    const QString token = newPortalToken();
    options.insert(QStringLiteral("handle_token"), token);
    // Subscribing before sending the call is what catches a Response that arrives ahead of the
    // method's reply.
    if (!subscribe(portalObjectPath(bus_, QStringLiteral("request"), token))) {
        PortalResponse failed;
        failed.error = QStringLiteral("cannot listen for the portal's answer");
        finish(failed);
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kPortalService, kPortalPath, interface, method);
    QVariantList all = arguments;
    all.append(QVariant(options));
    call.setArguments(all);
    // The reply itself is quick; the answer's time limit is the timer's.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, timeout_ms), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &PortalRequest::onCallReplied);
    timer_.start(timeout_ms);
}

void PortalRequest::onCallReplied(QDBusPendingCallWatcher* watcher) {
    watcher->deleteLater();
    // A Response or timeout that came first has already finished the request; the late reply is
    // then only deleted.
    if (!pending_) return;
    const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
    if (reply.isError()) {
        PortalResponse failed;
        failed.error = reply.error().name() + QStringLiteral(": ") + reply.error().message();
        finish(failed);
        return;
    }
    const QString actual = reply.value().path();
    // An empty path, or the one predicted, keeps the subscription as it is.
    if (!actual.isEmpty() && actual != path_) subscribe(actual);
}

void PortalRequest::onResponse(uint code, const QVariantMap& results) {
    if (!pending_) return;
    PortalResponse answer;
    answer.results = results;
    // Code 0 gives Success, 1 Cancelled, and 2 or any other value Ended.
    answer.outcome = code == 0   ? PortalResponse::Outcome::Success
                     : code == 1 ? PortalResponse::Outcome::Cancelled
                                 : PortalResponse::Outcome::Ended;
    finish(answer);
}

void PortalRequest::onTimeout() {
    if (!pending_) return;
    closeOnPortal();
    PortalResponse late;
    late.outcome = PortalResponse::Outcome::TimedOut;
    finish(late);
}

void PortalRequest::cancel() {
    if (!pending_) return;
    closeOnPortal();
    PortalResponse cancelled;
    cancelled.outcome = PortalResponse::Outcome::Cancelled;
    finish(cancelled);
}

void PortalRequest::closeOnPortal() {
    // Nothing to close before a path exists or without a connection; Close is sent without waiting
    // for its reply.
    if (path_.isEmpty() || !bus_.isConnected()) return;
    bus_.asyncCall(QDBusMessage::createMethodCall(kPortalService, path_, kRequestInterface,
                                                  QStringLiteral("Close")));
}

void PortalRequest::finish(PortalResponse response) {
    // Clearing pending_ first turns every later Response, reply or timeout into a no-op, which
    // keeps finished to one emission per start.
    pending_ = false;
    timer_.stop();
    unsubscribe();
    emit finished(response);
}

PortalResponse callPortal(const QString& interface, const QString& method,
                          const QVariantList& arguments, const QVariantMap& options, int timeout_ms,
                          QDBusConnection bus) {
    PortalRequest request(std::move(bus));
    PortalResponse answer;
    // Covers a start that finishes synchronously (no bus, no subscription): the signal has then
    // already fired, and exec would never be quit.
    bool done = false;
    QEventLoop loop;
    QObject::connect(&request, &PortalRequest::finished, &loop,
                     [&](const PortalResponse& response) {
                         answer = response;
                         done = true;
                         loop.quit();
                     });
    request.start(interface, method, arguments, options, timeout_ms);
    if (!done) loop.exec(QEventLoop::ExcludeUserInputEvents);
    return answer;
}

}  // namespace platform::wayland
