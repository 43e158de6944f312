// The GlobalShortcuts portal client against a stand-in portal on a private D-Bus bus: what it
// asks the portal for (the same shortcuts to CreateSession and BindShortcuts), how a changed
// set of keys becomes a new session, and how the portal's Activated reaches the routed
// callback with the key's id.
#include "platform/wayland/portal_hot_keys.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>
#include <memory>

namespace {

using platform::wayland::PortalShortcut;

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
constexpr int kWait_ms = 5000;

// A session bus of the test's own.
class PrivateBus {
  public:
    PrivateBus() {
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1")});
        if (daemon_.waitForReadyRead(kWait_ms))
            address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus() {
        daemon_.kill();
        daemon_.waitForFinished(kWait_ms);
    }
    QDBusConnection connect(const QString& name) const {
        return QDBusConnection::connectToBus(address_, name);
    }
    bool ok() const { return !address_.isEmpty(); }

  private:
    QProcess daemon_;
    QString address_;
};

QList<PortalShortcut> shortcutsOf(const QVariant& value) {
    return value.canConvert<QDBusArgument>()
               ? qdbus_cast<QList<PortalShortcut>>(value.value<QDBusArgument>())
               : value.value<QList<PortalShortcut>>();
}

// What a portal does with GlobalShortcuts requests, reduced to what the client relies on: a
// request's answer comes as Response on the path its handle_token predicts, after the call.
class StandInPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
  public:
    explicit StandInPortal(QDBusConnection bus) : bus_(std::move(bus)) {}

    struct Call {
        QString method;
        QString session;                  // BindShortcuts: its session argument
        QList<PortalShortcut> shortcuts;  // the "shortcuts" option or argument
    };
    std::vector<Call> calls;
    QStringList closed_sessions;
    uint answer_code = 0;

    void activate(const QString& session, const QString& id) {
        QDBusMessage signal = QDBusMessage::createSignal(
            kPath, QStringLiteral("org.freedesktop.portal.GlobalShortcuts"),
            QStringLiteral("Activated"));
        signal << QVariant::fromValue(QDBusObjectPath(session)) << id << qulonglong(1)
               << QVariantMap();
        bus_.send(signal);
    }

  public slots:
    QDBusObjectPath CreateSession(const QVariantMap& options, const QDBusMessage& message) {
        const QString session =
            sessionPath(message, options.value("session_handle_token").toString());
        calls.push_back(
            {QStringLiteral("CreateSession"), {}, shortcutsOf(options.value("shortcuts"))});
        return answer(message, options, {{QStringLiteral("session_handle"), session}});
    }
    // The type spelled out in full: QtDBus finds the slot by the registered type's name.
    QDBusObjectPath BindShortcuts(const QDBusObjectPath& session,
                                  const QList<platform::wayland::PortalShortcut>& shortcuts,
                                  const QString&, const QVariantMap& options,
                                  const QDBusMessage& message) {
        calls.push_back({QStringLiteral("BindShortcuts"), session.path(), shortcuts});
        QList<PortalShortcut> bound = shortcuts;
        for (PortalShortcut& s : bound)
            s.properties = {
                {QStringLiteral("description"), s.properties.value("description")},
                {QStringLiteral("trigger_description"), s.properties.value("preferred_trigger")}};
        return answer(message, options,
                      {{QStringLiteral("shortcuts"), QVariant::fromValue(bound)}});
    }

  private:
    static QString senderPart(const QDBusMessage& message) {
        QString sender = message.service().mid(1);
        return sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    }
    static QString sessionPath(const QDBusMessage& message, const QString& token) {
        return kPath + QStringLiteral("/session/") + senderPart(message) + QLatin1Char('/') + token;
    }
    QDBusObjectPath answer(const QDBusMessage& message, const QVariantMap& options,
                           const QVariantMap& results) {
        const QString path = kPath + QStringLiteral("/request/") + senderPart(message) +
                             QLatin1Char('/') + options.value("handle_token").toString();
        const uint code = answer_code;
        QTimer::singleShot(0, this, [this, path, code, results] {
            QDBusMessage response = QDBusMessage::createSignal(
                path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
            response << code << (code == 0 ? results : QVariantMap());
            bus_.send(response);
        });
        return QDBusObjectPath(path);
    }

    QDBusConnection bus_;
};

// Session.Close as a plain D-Bus method, answered by a filter-free virtual object.
class SessionCloser : public QDBusVirtualObject {
  public:
    explicit SessionCloser(QStringList& closed) : closed_(closed) {}
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != QLatin1String("Close")) return false;
        closed_ << message.path();
        connection.send(message.createReply());
        return true;
    }

  private:
    QStringList& closed_;
};

class PortalHotKeysTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(bus.ok()) << "no dbus-daemon";
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<QList<PortalShortcut>>();
        portal_bus = std::make_unique<QDBusConnection>(bus.connect(QStringLiteral("portal")));
        ASSERT_TRUE(portal_bus->isConnected());
        portal = std::make_unique<StandInPortal>(*portal_bus);
        ASSERT_TRUE(
            portal_bus->registerObject(kPath, portal.get(), QDBusConnection::ExportAllSlots));
        closer = std::make_unique<SessionCloser>(portal->closed_sessions);
        ASSERT_TRUE(portal_bus->registerVirtualObject(kPath + QStringLiteral("/session"),
                                                      closer.get(), QDBusConnection::SubPath));
        ASSERT_TRUE(portal_bus->registerService(kService));
        client_bus = std::make_unique<QDBusConnection>(bus.connect(QStringLiteral("client")));
        keys = std::make_unique<platform::wayland::PortalHotKeys>(*client_bus);
        keys->routeMessage(
            kWindow, platform::kHotKeyMessage,
            [this](platform::WindowHandle, unsigned, const std::intptr_t* id, std::intptr_t) {
                pressed.push_back(int(*id));
                return 1;
            });
    }
    void TearDown() override {
        keys.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
    }
    // Waits until the client has its answer for the present set of keys.
    bool settle() {
        QSignalSpy finished(keys.get(), &platform::wayland::PortalHotKeys::bindingFinished);
        for (int i = 0; i < 10 && !(keys->isSettled() && finished.count() > 0); ++i)
            finished.wait(kWait_ms / 10);
        return finished.count() > 0 && finished.last().at(0).toBool();
    }
    // Lets signals travel the bus until the client has seen this many presses (one sender's
    // signals arrive in order, so a last press that counts shows that the ones before it came).
    void waitForPresses(std::size_t count) {
        QElapsedTimer waited;
        waited.start();
        while (pressed.size() < count && waited.elapsed() < kWait_ms)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }

    static constexpr platform::WindowHandle kWindow = 7;
    PrivateBus bus;
    std::unique_ptr<QDBusConnection> portal_bus, client_bus;
    std::unique_ptr<StandInPortal> portal;
    std::unique_ptr<SessionCloser> closer;
    std::unique_ptr<platform::wayland::PortalHotKeys> keys;
    std::vector<int> pressed;
};

QStringList idsOf(const QList<PortalShortcut>& shortcuts) {
    QStringList ids;
    for (const PortalShortcut& s : shortcuts)
        ids << s.id + QLatin1Char('=') + s.properties.value("preferred_trigger").toString();
    return ids;
}

TEST(PortalShortcutNames, TriggersInTheXdgForm) {
    const unsigned ctrl_alt = platform::kModControl | platform::kModAlt;
    EXPECT_EQ(platform::wayland::preferredTrigger(0, platform::kVkF10), "F10");
    EXPECT_EQ(platform::wayland::preferredTrigger(ctrl_alt, 'A'), "CTRL+ALT+a");
    EXPECT_EQ(platform::wayland::preferredTrigger(platform::kModShift, platform::kVkF5),
              "SHIFT+F5");
    EXPECT_EQ(platform::wayland::shortcutId(ctrl_alt, 'A'), "qinghe-ctrl-alt-a");
    EXPECT_NE(platform::wayland::shortcutId(0, 'A'), platform::wayland::shortcutId(ctrl_alt, 'A'));
}

TEST_F(PortalHotKeysTest, TheKeysGoToCreateSessionAndBindShortcutsAndActivatedPressesThem) {
    const unsigned ctrl_alt = platform::kModControl | platform::kModAlt;
    const int f10 = keys->registerHotKey(kWindow, 0, platform::kVkF10);
    const int chosen = keys->registerHotKey(kWindow, ctrl_alt, 'A');
    EXPECT_EQ(keys->registerHotKey(kWindow, 0, platform::kVkF10), 0);  // ours already
    keys->describeHotKey(chosen, QStringLiteral("全屏截图"));
    ASSERT_TRUE(settle());

    // One session for both, with the same list in both calls.
    const QStringList expected = {"qinghe-f10=F10", "qinghe-ctrl-alt-a=CTRL+ALT+a"};
    ASSERT_EQ(portal->calls.size(), 2u);
    EXPECT_EQ(portal->calls[0].method, "CreateSession");
    EXPECT_EQ(idsOf(portal->calls[0].shortcuts), expected);
    EXPECT_EQ(portal->calls[1].method, "BindShortcuts");
    EXPECT_EQ(idsOf(portal->calls[1].shortcuts), expected);
    // What the desktop shows beside each key.
    EXPECT_EQ(portal->calls[0].shortcuts[0].properties.value("description"), "青禾影匠 F10");
    EXPECT_EQ(portal->calls[0].shortcuts[1].properties.value("description"), "青禾影匠：全屏截图");
    const QString session = portal->calls[1].session;
    EXPECT_TRUE(session.startsWith(kPath + QStringLiteral("/session/"))) << session.toStdString();
    ASSERT_EQ(keys->boundShortcuts().size(), 2);
    EXPECT_EQ(keys->boundShortcuts()[1].properties.value("trigger_description"), "CTRL+ALT+a");

    portal->activate(session, QStringLiteral("qinghe-f11"));  // not ours
    portal->activate(session, QStringLiteral("qinghe-ctrl-alt-a"));
    portal->activate(kPath + QStringLiteral("/session/other/1"), QStringLiteral("qinghe-f10"));
    portal->activate(session, QStringLiteral("qinghe-f10"));
    waitForPresses(2);
    EXPECT_EQ(pressed, (std::vector<int>{chosen, f10}));
}

TEST_F(PortalHotKeysTest, AChangedSetOfKeysIsANewSessionAndTheOldOneIsClosedFirst) {
    const int f10 = keys->registerHotKey(kWindow, 0, platform::kVkF10);
    const int f5 = keys->registerHotKey(kWindow, 0, platform::kVkF5);
    ASSERT_TRUE(settle());
    const QString first = portal->calls.at(1).session;

    ASSERT_TRUE(keys->unregisterHotKey(kWindow, f5));
    ASSERT_TRUE(settle());
    ASSERT_EQ(portal->calls.size(), 4u);
    EXPECT_EQ(portal->calls[2].method, "CreateSession");
    EXPECT_EQ(idsOf(portal->calls[2].shortcuts), QStringList{"qinghe-f10=F10"});
    EXPECT_EQ(idsOf(portal->calls[3].shortcuts), QStringList{"qinghe-f10=F10"});
    // The sessions share their token, so that the desktop keeps the keys under one name; the
    // old one was closed before the new one was asked for.
    const QString second = portal->calls[3].session;
    EXPECT_EQ(portal->closed_sessions, QStringList{first});
    EXPECT_TRUE(second.endsWith(QStringLiteral("/qinghe"))) << second.toStdString();

    // The key given back does nothing; the one kept still works.
    portal->activate(second, QStringLiteral("qinghe-f5"));
    portal->activate(second, QStringLiteral("qinghe-f10"));
    waitForPresses(1);
    EXPECT_EQ(pressed, std::vector<int>{f10});
}

TEST_F(PortalHotKeysTest, ARefusalOrNoPortalIsAFailedBinding) {
    portal->answer_code = 1;  // the user said no
    keys->registerHotKey(kWindow, 0, platform::kVkF10);
    EXPECT_FALSE(settle());
    EXPECT_TRUE(keys->boundShortcuts().isEmpty());

    portal_bus->unregisterService(kService);
    portal->answer_code = 0;
    keys->registerHotKey(kWindow, 0, platform::kVkF11);
    EXPECT_FALSE(settle());
}

}  // namespace

#include "portal_hot_keys_test.moc"
