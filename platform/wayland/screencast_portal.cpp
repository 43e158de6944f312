/*
 * Opens a screen-cast session on the ScreenCast portal and hands back a PipeWire connection for
 * one monitor stream. open runs the portal's steps in their required order: read the version and
 * cursor modes, CreateSession, SelectSources, Start, then OpenPipeWireRemote. Every failure after
 * the session handle is known calls close, so no half-made session stays open. The request steps
 * block in callPortal's local event loop, while the property reads and the final call block on the
 * bus directly. close sends the Session's Close without waiting and forgets the handle; the
 * destructor calls it too.
 */
#include "platform/wayland/screencast_portal.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QVariantMap>

#include "platform/wayland/portal_request.h"

namespace platform::wayland {

namespace {

const QString kScreenCast = QStringLiteral("org.freedesktop.portal.ScreenCast");

// How long the portal may take to answer a step that needs no user; Start may show the
// desktop's choice of screen, so it waits as long as a person may take.
constexpr int kPortalAnswer_ms = 30'000;
constexpr int kUserChoice_ms = 300'000;

// The portal's source types, cursor modes and persist modes.
constexpr uint kSourceMonitor = 1;
// Bit values of the portal's cursor modes; AvailableCursorModes is a mask of them, from which one
// is chosen below.
constexpr uint kCursorHidden = 1;
constexpr uint kCursorEmbedded = 2;
constexpr uint kCursorMetadata = 4;
// Asks the portal to keep the user's choice and hand out a restore token that stays valid until
// the user revokes it.
constexpr uint kPersistUntilRevoked = 2;

// Reads one ScreenCast property through Properties.Get, blocking for up to kPortalAnswer_ms; an
// error or empty reply gives an invalid QVariant, which callers read as 0.
QVariant portalProperty(const QDBusConnection& bus, const QString& name) {
    QDBusMessage get = QDBusMessage::createMethodCall(
        kPortalService, kPortalPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << kScreenCast << name;
    const QDBusMessage reply = bus.call(get, QDBus::Block, kPortalAnswer_ms);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().first().value<QDBusVariant>().variant();
}

// Builds the error text for a failed step from its outcome; Ended falls to the default "refused"
// text.
QString failure(const PortalResponse& answer, const char* step) {
    switch (answer.outcome) {
        case PortalResponse::Outcome::Cancelled:
            return QStringLiteral("%1: cancelled").arg(QLatin1String(step));
        case PortalResponse::Outcome::TimedOut:
            return QStringLiteral("%1: no answer from the desktop portal").arg(QLatin1String(step));
        case PortalResponse::Outcome::CallFailed:
            return QStringLiteral("%1: %2").arg(QLatin1String(step), answer.error);
        default:
            return QStringLiteral("%1: refused by the desktop").arg(QLatin1String(step));
    }
}

// The first stream of Start's answer: a(ua{sv}), node id and its properties.
bool firstStream(const QVariantMap& results, ScreenCastStream& stream) {
    // "streams" arrives as a QDBusArgument holding a(ua{sv}), which has to be read field by field.
    const QVariant value = results.value(QStringLiteral("streams"));
    if (!value.canConvert<QDBusArgument>()) return false;
    const QDBusArgument argument = value.value<QDBusArgument>();
    bool found = false;
    argument.beginArray();
    while (!argument.atEnd()) {
        uint node = 0;
        QVariantMap properties;
        argument.beginStructure();
        argument >> node >> properties;
        argument.endStructure();
        // Every entry is still read, so the array is used up before endArray; only the first one
        // fills the stream.
        if (found) continue;
        found = true;
        stream.node_id = node;
        // "size" is an (ii) structure; a stream without it keeps its default size_px.
        const QVariant size = properties.value(QStringLiteral("size"));
        if (size.canConvert<QDBusArgument>()) {
            const QDBusArgument pair = size.value<QDBusArgument>();
            int width = 0;
            int height = 0;
            pair.beginStructure();
            pair >> width >> height;
            pair.endStructure();
            stream.size_px = QSize(width, height);
        }
    }
    argument.endArray();
    return found;
}

}  // namespace

ScreenCastPortal::~ScreenCastPortal() {
    close();
}

bool ScreenCastPortal::available() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    // A missing portal or property reads as version 0, so any version of 1 or more counts as
    // available.
    return portalProperty(bus, QStringLiteral("version")).toUInt() >= 1;
}

bool ScreenCastPortal::open(const QString& restore_token, ScreenCastStream& stream,
                            QString& new_restore_token, QString& error) {
    // Ends any earlier session first, so one object holds at most one session.
    close();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        error = QStringLiteral("no session bus");
        return false;
    }
    const uint version = portalProperty(bus, QStringLiteral("version")).toUInt();
    if (version == 0) {
        error = QStringLiteral("the desktop offers no ScreenCast portal");
        return false;
    }
    // An unknown mask reads as 0, which selects the hidden cursor below.
    const uint cursor_modes = portalProperty(bus, QStringLiteral("AvailableCursorModes")).toUInt();

    // session_handle_token names the session path's last part in the same way handle_token names a
    // request's.
    const QVariantMap create_options{{QStringLiteral("session_handle_token"), newPortalToken()}};
    const PortalResponse created = callPortal(kScreenCast, QStringLiteral("CreateSession"), {},
                                              create_options, kPortalAnswer_ms, bus);
    if (!created.succeeded()) {
        error = failure(created, "CreateSession");
        return false;
    }
    // The session's path comes in CreateSession's results, not in the method's reply.
    session_handle_ = created.results.value(QStringLiteral("session_handle")).toString();
    if (session_handle_.isEmpty()) {
        error = QStringLiteral("CreateSession: no session");
        return false;
    }
    // Wrapped as an object path because the later methods take the session as type o, not as a
    // string.
    const QDBusObjectPath session(session_handle_);

    // The pointer apart from the picture, so that it is recorded as the file's pointer; where
    // the desktop cannot, drawn into the picture rather than lost.
    const uint cursor_mode = (cursor_modes & kCursorMetadata)   ? kCursorMetadata
                             : (cursor_modes & kCursorEmbedded) ? kCursorEmbedded
                                                                : kCursorHidden;
    // A single monitor, not several; firstStream below takes only the first stream of the answer.
    QVariantMap select_options{{QStringLiteral("types"), kSourceMonitor},
                               {QStringLiteral("multiple"), false},
                               {QStringLiteral("cursor_mode"), cursor_mode}};
    if (version >= 4) {  // restore tokens came with version 4
        select_options.insert(QStringLiteral("persist_mode"), kPersistUntilRevoked);
        // A token from an earlier Start lets the portal reuse that choice of monitor; an empty
        // token is left out of the options.
        if (!restore_token.isEmpty())
            select_options.insert(QStringLiteral("restore_token"), restore_token);
    }
    const PortalResponse selected =
        callPortal(kScreenCast, QStringLiteral("SelectSources"), {QVariant::fromValue(session)},
                   select_options, kPortalAnswer_ms, bus);
    if (!selected.succeeded()) {
        error = failure(selected, "SelectSources");
        close();
        return false;
    }

    const PortalResponse started =
        callPortal(kScreenCast, QStringLiteral("Start"), {QVariant::fromValue(session), QString()},
                   {}, kUserChoice_ms, bus);
    if (!started.succeeded()) {
        error = failure(started, "Start");
        close();
        return false;
    }
    ScreenCastStream result;
    if (!firstStream(started.results, result)) {
        error = QStringLiteral("Start: no stream");
        close();
        return false;
    }
    // Only the metadata mode marks the cursor as metadata; the embedded and hidden modes leave it
    // false.
    result.cursor_as_metadata = cursor_mode == kCursorMetadata;
    // Empty when the results hold no restore_token.
    new_restore_token = started.results.value(QStringLiteral("restore_token")).toString();

    // OpenPipeWireRemote returns its descriptor in the reply itself rather than through a Request,
    // so it is a plain blocking call instead of callPortal.
    QDBusMessage remote = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kScreenCast,
                                                         QStringLiteral("OpenPipeWireRemote"));
    remote << QVariant::fromValue(session) << QVariantMap();
    const QDBusMessage reply = bus.call(remote, QDBus::Block, kPortalAnswer_ms);
    // An error reply carries no arguments, so the list is checked before its first item is taken.
    const QDBusUnixFileDescriptor fd =
        reply.arguments().isEmpty() ? QDBusUnixFileDescriptor()
                                    : reply.arguments().first().value<QDBusUnixFileDescriptor>();
    if (reply.type() != QDBusMessage::ReplyMessage || !fd.isValid()) {
        error = QStringLiteral("OpenPipeWireRemote: %1").arg(reply.errorMessage());
        close();
        return false;
    }
    // QDBusUnixFileDescriptor closes its own copy.
    result.pipewire_fd = ::fcntl(fd.fileDescriptor(), F_DUPFD_CLOEXEC, 0);
    if (result.pipewire_fd < 0) {
        error = QStringLiteral("OpenPipeWireRemote: no descriptor");
        close();
        return false;
    }
    // stream is written only on success, so a failed open leaves the caller's value as it was.
    stream = result;
    return true;
}

void ScreenCastPortal::close() {
    // Nothing to close before a successful CreateSession or after an earlier close.
    if (session_handle_.isEmpty()) return;
    // After the application has gone (static destruction), its bus connection has ended, and
    // with it the session.
    if (!QCoreApplication::instance()) {
        session_handle_.clear();
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    // NoBlock sends Close without waiting for the reply, so closing never stalls on a slow portal.
    bus.call(QDBusMessage::createMethodCall(kPortalService, session_handle_,
                                            QStringLiteral("org.freedesktop.portal.Session"),
                                            QStringLiteral("Close")),
             QDBus::NoBlock);
    session_handle_.clear();
}

}  // namespace platform::wayland
