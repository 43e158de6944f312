// The portal request helper against a portal played by this test on a private D-Bus daemon: the
// answer is caught however early it comes and wherever the portal puts the request, a request
// the portal never answers is closed on it, and every way of failing is told apart.
#include "platform/wayland/portal_request.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <memory>

#include "platform/wayland/portal_screen_source.h"

namespace {

using platform::wayland::callPortal;
using platform::wayland::kPortalPath;
using platform::wayland::kPortalService;
using platform::wayland::PortalRequest;
using platform::wayland::PortalResponse;
using Outcome = PortalResponse::Outcome;

const QString kTestInterface = QStringLiteral("org.freedesktop.portal.Test");

// Runs the event loop until the condition holds; false after timeout_ms.
template <typename Condition>
bool waitUntil(Condition condition, int timeout_ms = 5000) {
    // Polls the condition before it checks the clock, so a condition that already holds returns
    // true at once. Each round runs pending events for up to 20 ms and then sleeps 5 ms. The loop
    // gives up only once more than timeout_ms has passed.
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeout_ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// How the played portal answers a call.
enum class Answer {
    BeforeReply,  // Response on the request path before the method's reply
    AfterReply,   // reply first, Response a moment later
    OnOtherPath,  // reply with a path of its own choosing (old portals) and answer there
    Never,        // reply, then nothing
    Error,        // the method fails
};

// The portal: any method on its object takes (arguments..., a{sv} options) and answers as
// scripted with code `code` and the results {"echo": the first argument}.
class PlayedPortal : public QDBusVirtualObject {
  public:
    Answer answer = Answer::AfterReply;
    uint code = 0;
    QStringList closed;  // request paths Close was called on
    QString last_token;  // the handle_token of the last call
    // The caller's unique bus name. It is used both to build the predicted request path and as the
    // target of the Response signal.
    QString last_sender;

    QString introspect(const QString&) const override { return {}; }

    // Close on the request interface is accepted at any path, because the object is registered
    // with SubPath under kPortalPath. This lets the test see which request paths the client
    // closed. Every other call is handled only at kPortalPath on kTestInterface.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() == platform::wayland::kRequestInterface &&
            message.member() == QLatin1String("Close")) {
            closed.append(message.path());
            connection.send(message.createReply());
            return true;
        }
        if (message.path() != kPortalPath || message.interface() != kTestInterface) return false;
        const QVariantList args = message.arguments();
        // Assumes each call's last argument is the a{sv} options map, as callPortal sends it.
        const QVariantMap options = qdbus_cast<QVariantMap>(args.last());
        last_token = options.value(QStringLiteral("handle_token")).toString();
        last_sender = message.service();
        if (answer == Answer::Error) {
            connection.send(
                message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                                         QStringLiteral("scripted failure")));
            return true;
        }
        // Builds the path a portal predicts from the sender and the token. The sender's leading
        // colon is dropped and its dots become underscores, so ":1.42" with token "t7" gives
        // kPortalPath + "/request/1_42/t7".
        QString sender = last_sender.mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        QString path =
            kPortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + last_token;
        if (answer == Answer::OnOtherPath)
            path = kPortalPath + QStringLiteral("/request/elsewhere/r") + QString::number(++calls_);
        // Echoes the first argument only when there is one besides the options. For call() that is
        // "window-1".
        const QVariantMap results{{QStringLiteral("echo"), args.size() > 1 ? args[0] : QVariant()}};
        // A targeted signal goes only to the caller, like a portal's Response.
        QDBusMessage response = QDBusMessage::createTargetedSignal(
            last_sender, path, platform::wayland::kRequestInterface, QStringLiteral("Response"));
        response << code << results;
        // In this mode the Response is sent before the reply, so the client must already be
        // listening on the predicted path when it makes the call.
        if (answer == Answer::BeforeReply) connection.send(response);
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(path))));
        if (answer == Answer::AfterReply || answer == Answer::OnOtherPath) {
            // The connection argument is only a reference for this call. The timer lambda
            // therefore keeps its own copy to send the Response 20 ms later. Never and Error send
            // nothing more.
            QDBusConnection bus = connection;
            QTimer::singleShot(20, [bus, response]() mutable { bus.send(response); });
        }
        return true;
    }

  private:
    int calls_ = 0;
};

class PortalRequestTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // A bus of our own that starts no services: the only portal on it is the played one.
        const QString config = dir.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            QStringLiteral(
                "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">"
                "<busconfig><type>session</type><listen>unix:path=%1</listen>"
                "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>")
                .arg(dir.filePath(QStringLiteral("bus")))
                .toUtf8());
        file.close();
        // --nofork keeps the daemon as the QProcess's own child, so TearDown's kill ends it.
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--nofork"), QStringLiteral("--config-file=") + config});
        ASSERT_TRUE(daemon.waitForStarted(10000));
        const QString address = QStringLiteral("unix:path=") + dir.filePath(QStringLiteral("bus"));
        // The socket file appears only once the daemon listens. Connecting earlier would fail.
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(dir.filePath(QStringLiteral("bus"))); }));
        // The two connections are separate peers with separate unique names, so the client's calls
        // and the portal's answers travel through the bus. TearDown disconnects them by these
        // names.
        portal_bus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, QStringLiteral("played-portal")));
        client_bus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, QStringLiteral("portal-client")));
        ASSERT_TRUE(portal_bus->isConnected());
        ASSERT_TRUE(client_bus->isConnected());
    }
    // Not done in SetUp, so that a test can first call with no portal on the bus. SubPath lets
    // Close calls on request paths beneath kPortalPath reach the played portal.
    void offerPortal() {
        ASSERT_TRUE(portal_bus->registerService(kPortalService));
        ASSERT_TRUE(
            portal_bus->registerVirtualObject(kPortalPath, &portal, QDBusConnection::SubPath));
    }
    void TearDown() override {
        portal_bus.reset();
        client_bus.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("played-portal"));
        QDBusConnection::disconnectFromBus(QStringLiteral("portal-client"));
        daemon.kill();
        daemon.waitForFinished(10000);
    }
    // A blocking call whose first argument, "window-1", comes back in results["echo"].
    PortalResponse call(int timeout_ms = 10000) {
        return callPortal(kTestInterface, QStringLiteral("Take"), {QStringLiteral("window-1")},
                          {{QStringLiteral("interactive"), false}}, timeout_ms, *client_bus);
    }

    QTemporaryDir dir;
    QProcess daemon;
    std::unique_ptr<QDBusConnection> portal_bus;
    std::unique_ptr<QDBusConnection> client_bus;
    PlayedPortal portal;
};

TEST_F(PortalRequestTest, TheAnswerArrivesHoweverEarlyAndWhereverThePortalPutsTheRequest) {
    offerPortal();
    const struct {
        const char* name;
        Answer answer;
        uint code;
        Outcome expected;
    } cases[] = {
        {"answer before the reply", Answer::BeforeReply, 0, Outcome::Success},
        {"answer after the reply", Answer::AfterReply, 0, Outcome::Success},
        {"request on the portal's own path", Answer::OnOtherPath, 0, Outcome::Success},
        {"the user said no", Answer::AfterReply, 1, Outcome::Cancelled},
        {"ended otherwise", Answer::BeforeReply, 2, Outcome::Ended},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        portal.answer = c.answer;
        portal.code = c.code;
        const PortalResponse answer = call();
        EXPECT_EQ(answer.outcome, c.expected);
        EXPECT_EQ(answer.results.value(QStringLiteral("echo")).toString(),
                  QStringLiteral("window-1"));
        // An answered request is never closed on the portal, whatever its code.
        EXPECT_TRUE(portal.closed.isEmpty());
    }
    // A fresh token for every call: an old request's answer must not end a new one.
    const QString token = portal.last_token;
    call();
    EXPECT_NE(portal.last_token, token);
}

TEST_F(PortalRequestTest, AnUnansweredRequestIsClosedOnThePortalAtItsTimeLimitOrOnCancel) {
    offerPortal();
    portal.answer = Answer::Never;
    // With a 300 ms limit and no answer, the call ends as TimedOut. The Close reaches the portal
    // asynchronously, hence the wait.
    const PortalResponse late = call(300);
    EXPECT_EQ(late.outcome, Outcome::TimedOut);
    ASSERT_TRUE(waitUntil([&] { return portal.closed.size() == 1; }));

    PortalRequest request(*client_bus);
    std::vector<PortalResponse> answers;
    QObject::connect(&request, &PortalRequest::finished,
                     [&](const PortalResponse& answer) { answers.push_back(answer); });
    const QString earlier_token = portal.last_token;
    // The asynchronous form: start returns at once and the outcome arrives through finished.
    request.start(kTestInterface, QStringLiteral("Take"), {QStringLiteral("w")}, {}, 10000);
    // A changed token shows that the portal has seen the call, so the request has its path before
    // it is cancelled.
    ASSERT_TRUE(waitUntil([&] { return portal.last_token != earlier_token; }));
    request.cancel();
    request.cancel();  // once is enough: one answer, one close
    // Checked with no event processing after cancel, so finished is emitted from within the first
    // cancel itself.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].outcome, Outcome::Cancelled);
    ASSERT_TRUE(waitUntil([&] { return portal.closed.size() == 2; }));
    // The portal is still scripted as Never, so the closed path is the predicted one that the
    // request reports.
    EXPECT_EQ(portal.closed[1], request.requestPath());
}

TEST_F(PortalRequestTest, FailedCallsSayWhy) {
    // No portal on the bus at all.
    const PortalResponse absent = call();
    EXPECT_EQ(absent.outcome, Outcome::CallFailed);
    EXPECT_TRUE(absent.error.contains(QStringLiteral("ServiceUnknown")))
        << absent.error.toStdString();

    offerPortal();
    portal.answer = Answer::Error;
    const PortalResponse failed = call();
    EXPECT_EQ(failed.outcome, Outcome::CallFailed);
    EXPECT_TRUE(failed.error.contains(QStringLiteral("scripted failure")));
}

TEST(ScreenshotAnswerTest, ThePictureIsReadItsFileRemovedAndEveryFailureHasItsReason) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Screenshot from the portal.png"));
    // Every pixel differs in its red and green, so a flipped or shifted reading would not compare
    // equal.
    QImage picture(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) picture.setPixel(x, y, qRgb(x * 30, y * 50, 99));
    ASSERT_TRUE(picture.save(path));

    PortalResponse answer;
    answer.outcome = Outcome::Success;
    answer.results.insert(QStringLiteral("uri"), QUrl::fromLocalFile(path).toString());
    // Preset to a non-empty text to show that a successful read clears it.
    QString failure = QStringLiteral("stale");
    const QImage read = platform::wayland::pictureFromScreenshotAnswer(answer, &failure);
    EXPECT_EQ(read, picture);
    EXPECT_EQ(read.format(), QImage::Format_RGB32);
    EXPECT_TRUE(failure.isEmpty());
    // Reading the answer deletes the portal's file.
    EXPECT_FALSE(QFile::exists(path));

    // Only a cancellation by the user carries no reason. The "gone" case reuses the path that the
    // successful read above just deleted, so it depends on running after it.
    const struct {
        const char* name;
        Outcome outcome;
        QString uri;
        bool has_reason;
    } failures[] = {
        {"cancelled by the user", Outcome::Cancelled, {}, false},
        {"ended by the portal", Outcome::Ended, {}, true},
        {"no answer", Outcome::TimedOut, {}, true},
        {"no portal", Outcome::CallFailed, {}, true},
        {"not a local file", Outcome::Success, QStringLiteral("https://example.org/a.png"), true},
        {"a file that is gone", Outcome::Success, QUrl::fromLocalFile(path).toString(), true},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        PortalResponse failed;
        failed.outcome = f.outcome;
        // An empty uri leaves the "uri" key out of the results altogether.
        if (!f.uri.isEmpty()) failed.results.insert(QStringLiteral("uri"), f.uri);
        EXPECT_TRUE(platform::wayland::pictureFromScreenshotAnswer(failed, &failure).isNull());
        EXPECT_EQ(!failure.isEmpty(), f.has_reason);
    }
}

// A full-screen capture leaves a minimised main window alone (hiding and showing it would bring
// it back); on Wayland only Qt's own state of the window can tell.
TEST(PortalScreenSourceTest, TellsAMinimisedWindowByQtsState) {
    platform::wayland::PortalScreenSource source;
    QWidget window;
    window.resize(40, 30);
    window.show();
    // winId gives the widget a native window, whose id serves as the handle.
    const auto handle = static_cast<platform::WindowHandle>(window.winId());
    EXPECT_FALSE(source.isWindowMinimized(handle));
    EXPECT_TRUE(source.isWindowShownNormally(handle));
    window.showMinimized();
    EXPECT_TRUE(source.isWindowMinimized(handle));
    EXPECT_FALSE(source.isWindowShownNormally(handle));
    window.showNormal();
    EXPECT_FALSE(source.isWindowMinimized(handle));
    // A handle that belongs to no window of this program counts as not minimised.
    EXPECT_FALSE(source.isWindowMinimized(handle + 1));  // not one of ours
}

}  // namespace
