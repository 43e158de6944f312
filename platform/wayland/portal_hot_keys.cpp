/*
 * Maps the program's registered hot keys onto a desktop-portal global-shortcuts session over D-Bus
 * and turns its Activated signals back into hot-key messages. Every change to the key set
 * schedules one rebind on the event loop. rebind closes the old session and runs two portal
 * requests in turn, CreateSession and then BindShortcuts; each is answered by a Response signal on
 * a request object whose path is predicted from the connection's unique name and a fresh token.
 * state_ keeps one request in flight at a time; changes made meanwhile set rebind_wanted_ and are
 * bound once finishBinding returns to Idle.
 */
#include "platform/wayland/portal_hot_keys.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>
#include <atomic>

namespace platform::wayland {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString kSession = QStringLiteral("org.freedesktop.portal.Session");

// The same for every session (the one before is closed first): KDE names the shortcuts' group
// in its settings after it, so the user finds the program's keys under one name.
const QString kSessionToken = QStringLiteral("qinghe");

// The portal may show the user a dialog about the shortcuts; this long at most.
constexpr int kAnswerTimeout_ms = 120000;

// Tokens only need to differ between requests of this process: qinghe_keys_1, qinghe_keys_2 and so
// on.
QString newToken() {
    static std::atomic<int> counter{0};
    return QStringLiteral("qinghe_keys_%1").arg(++counter);
}

// a{sv} as a QVariantMap, whether QtDBus handed it over as such or as a QDBusArgument.
QVariantMap asMap(const QVariant& value) {
    // Nested containers in a reply can arrive still marshalled as a QDBusArgument and are then
    // demarshalled through the registered types; asShortcuts does the same for shortcut lists.
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

QList<PortalShortcut> asShortcuts(const QVariant& value) {
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QList<PortalShortcut>>(value.value<QDBusArgument>());
    return value.value<QList<PortalShortcut>>();
}

// Letters come out in lower or upper case, F1 to F24 come out by name (kVkF1 + 4 gives F5), and
// any other key comes out as hex padded to two digits, so 9 gives 0x09 and 0x2d gives 0x2d.
QString keyName(unsigned virtual_key, bool lower_case_letters) {
    if (virtual_key >= 'A' && virtual_key <= 'Z')
        return QString(QChar(char16_t(lower_case_letters ? virtual_key - 'A' + 'a' : virtual_key)));
    if (virtual_key >= kVkF1 && virtual_key < kVkF1 + 24)
        return QStringLiteral("F%1").arg(virtual_key - kVkF1 + 1);
    return QStringLiteral("0x%1").arg(virtual_key, 2, 16, QLatin1Char('0'));
}

}  // namespace

// A PortalShortcut travels as a D-Bus structure holding its id and then its properties; the reader
// below reads them in the same order.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

// The id depends only on the key combination, so the same combination always gets the same id:
// Ctrl+Shift+R gives qinghe-ctrl-shift-r and Alt+F5 gives qinghe-alt-f5. onActivated matches on
// this id.
QString shortcutId(unsigned modifiers, unsigned virtual_key) {
    QString id = QStringLiteral("qinghe");
    if (modifiers & kModControl) id += QStringLiteral("-ctrl");
    if (modifiers & kModAlt) id += QStringLiteral("-alt");
    if (modifiers & kModShift) id += QStringLiteral("-shift");
    return id + QLatin1Char('-') + keyName(virtual_key, true).toLower();
}

QString preferredTrigger(unsigned modifiers, unsigned virtual_key) {
    QString trigger;
    if (modifiers & kModControl) trigger += QStringLiteral("CTRL+");
    if (modifiers & kModAlt) trigger += QStringLiteral("ALT+");
    if (modifiers & kModShift) trigger += QStringLiteral("SHIFT+");
    return trigger + keyName(virtual_key, true);
}

// The metatypes must be registered before any shortcut list is marshalled or read. The Activated
// subscription is made once and filtered by session in onActivated.
PortalHotKeys::PortalHotKeys(QDBusConnection bus) : bus_(std::move(bus)) {
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    bus_.connect(kService, kPath, kGlobalShortcutsInterface, QStringLiteral("Activated"), this,
                 SLOT(onActivated(QDBusMessage)));
}

PortalHotKeys::~PortalHotKeys() {
    closeSession();
}

int PortalHotKeys::registerHotKey(WindowHandle window, unsigned modifiers, unsigned virtual_key) {
    // A combination that is already registered, by any window, is refused with 0, and the key set
    // stays as it is.
    for (const auto& [id, key] : keys_)
        if (key.modifiers == modifiers && key.virtual_key == virtual_key) return 0;
    const int id = next_id_++;
    keys_[id] = Key{window, modifiers, virtual_key, {}};
    scheduleRebind();
    return id;
}

bool PortalHotKeys::unregisterHotKey(WindowHandle window, int id) {
    const auto it = keys_.find(id);
    if (it == keys_.end() || it->second.window != window) return false;
    keys_.erase(it);
    scheduleRebind();
    return true;
}

void PortalHotKeys::describeHotKey(int id, const QString& description) {
    const auto it = keys_.find(id);
    // An unknown id or an unchanged text does nothing, so setting the same description again costs
    // no rebind.
    if (it == keys_.end() || it->second.description == description) return;
    it->second.description = description;
    scheduleRebind();  // coalesced with the registration it follows
}

bool PortalHotKeys::routeMessage(WindowHandle window, unsigned message, MessageCallback callback) {
    // Only the hot-key message is routed; a later call replaces the window and callback of the
    // earlier one.
    if (message != kHotKeyMessage) return false;
    route_window_ = window;
    route_ = std::move(callback);
    return true;
}

// Several registrations in a row (the start, a changed set) become one session.
void PortalHotKeys::scheduleRebind() {
    // rebind_wanted_ records that the set changed, and rebind_scheduled_ keeps at most one
    // zero-delay timer pending, so three registrations in one event-loop turn lead to one rebind.
    rebind_wanted_ = true;
    if (rebind_scheduled_) return;
    rebind_scheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        rebind_scheduled_ = false;
        rebind();
    });
}

QList<PortalShortcut> PortalHotKeys::wantedShortcuts() const {
    QList<PortalShortcut> shortcuts;
    for (const auto& [id, key] : keys_) {
        const QString trigger = preferredTrigger(key.modifiers, key.virtual_key);
        // Without a description, the portal text is a fixed prefix followed by the trigger; with
        // one, it is the prefix followed by the description.
        shortcuts.append(PortalShortcut{
            shortcutId(key.modifiers, key.virtual_key),
            {{QStringLiteral("description"),
              key.description.isEmpty() ? QStringLiteral("青禾影匠 %1").arg(trigger)
                                        : QStringLiteral("青禾影匠：%1").arg(key.description)},
             {QStringLiteral("preferred_trigger"), trigger}}});
    }
    return shortcuts;
}

void PortalHotKeys::closeSession() {
    if (session_path_.isEmpty()) return;
    // Close is sent without waiting for its reply. The path is forgotten at once, so Activated
    // signals from the old session no longer match.
    bus_.asyncCall(
        QDBusMessage::createMethodCall(kService, session_path_, kSession, QStringLiteral("Close")));
    session_path_.clear();
}

void PortalHotKeys::rebind() {
    if (!rebind_wanted_) return;
    if (state_ != State::Idle) return;  // finishBinding comes back here
    rebind_wanted_ = false;
    closeSession();
    bound_.clear();
    requested_ = wantedShortcuts();
    // When no keys are wanted, no session is created; the old one is already closed, and success
    // is reported at once.
    if (requested_.isEmpty()) {
        emit bindingFinished(true);
        return;
    }
    const QString token = newToken();
    const QVariantMap options = {{QStringLiteral("handle_token"), token},
                                 {QStringLiteral("session_handle_token"), kSessionToken},
                                 {QStringLiteral("shortcuts"), QVariant::fromValue(requested_)}};
    state_ = State::Creating;
    callRequest(QStringLiteral("CreateSession"), {options}, token);
}

void PortalHotKeys::callRequest(const QString& method, const QVariantList& arguments,
                                const QString& token) {
    // The portal names a request path after the caller: the unique name :1.42 becomes 1_42, giving
    // the request path under request/1_42/ followed by the token.
    QString sender = bus_.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    request_path_ = kPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
    // Watched before the call: the answer may come before the call's reply.
    bus_.connect(kService, request_path_, kRequest, QStringLiteral("Response"), this,
                 SLOT(onResponse(QDBusMessage)));
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kGlobalShortcutsInterface, method);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kAnswerTimeout_ms), this);
    const QString predicted = request_path_;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, predicted](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                // If request_path_ has moved on (the Response already came, or a newer request
                // started), this reply belongs to nothing current.
                if (request_path_ != predicted) return;  // answered already
                const QDBusPendingReply<QDBusObjectPath> reply = *finished;
                if (reply.isError()) {
                    finishBinding(false);
                    return;
                }
                // An older portal picks its own path: follow that one.
                const QString path = reply.value().path();
                if (path != predicted) {
                    bus_.disconnect(kService, predicted, kRequest, QStringLiteral("Response"), this,
                                    SLOT(onResponse(QDBusMessage)));
                    request_path_ = path;
                    bus_.connect(kService, path, kRequest, QStringLiteral("Response"), this,
                                 SLOT(onResponse(QDBusMessage)));
                }
            });
    // After kAnswerTimeout_ms without an answer, the binding fails; a timer left from an earlier
    // request sees another path and does nothing.
    QTimer::singleShot(kAnswerTimeout_ms, this, [this, predicted] {
        if (request_path_ == predicted) finishBinding(false);
    });
}

void PortalHotKeys::onResponse(const QDBusMessage& message) {
    // Responses for other paths and malformed ones are ignored. The request object answers once,
    // so the subscription is dropped right away.
    if (message.path() != request_path_ || message.arguments().size() < 2) return;
    bus_.disconnect(kService, request_path_, kRequest, QStringLiteral("Response"), this,
                    SLOT(onResponse(QDBusMessage)));
    request_path_.clear();
    // Response carries a code and a results map; any nonzero code fails the binding.
    const uint code = message.arguments().at(0).toUInt();
    const QVariantMap results = asMap(message.arguments().at(1));
    if (code != 0) {
        finishBinding(false);
        return;
    }
    if (state_ == State::Creating) {
        const QVariant handle = results.value(QStringLiteral("session_handle"));
        // session_handle may arrive as an object path or as a string. An empty path falls back to
        // the string form, and if that is empty too, the binding fails.
        session_path_ = handle.canConvert<QDBusObjectPath>() &&
                                !handle.value<QDBusObjectPath>().path().isEmpty()
                            ? handle.value<QDBusObjectPath>().path()
                            : handle.toString();
        if (session_path_.isEmpty()) {
            finishBinding(false);
            return;
        }
        // Second step: binds the same shortcuts on the new session, with an empty parent window
        // and a fresh token.
        state_ = State::Binding;
        const QString token = newToken();
        callRequest(
            QStringLiteral("BindShortcuts"),
            {QVariant::fromValue(QDBusObjectPath(session_path_)), QVariant::fromValue(requested_),
             QString(), QVariantMap{{QStringLiteral("handle_token"), token}}},
            token);
        return;
    }
    bound_ = asShortcuts(results.value(QStringLiteral("shortcuts")));
    finishBinding(true);
}

void PortalHotKeys::finishBinding(bool ok) {
    // Drops any subscription still open after a failed call or a timeout, so a late Response for
    // it is ignored.
    if (!request_path_.isEmpty()) {
        bus_.disconnect(kService, request_path_, kRequest, QStringLiteral("Response"), this,
                        SLOT(onResponse(QDBusMessage)));
        request_path_.clear();
    }
    state_ = State::Idle;
    emit bindingFinished(ok);
    if (rebind_wanted_) scheduleRebind();
}

// Activated(o session_handle, s shortcut_id, t timestamp, a{sv} options).
void PortalHotKeys::onActivated(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    if (arguments.size() < 2 || !route_) return;
    // Activations from an older or foreign session are ignored by comparing the session path.
    if (arguments.at(0).value<QDBusObjectPath>().path() != session_path_) return;
    const QString shortcut_id = arguments.at(1).toString();
    for (const auto& [id, key] : keys_) {
        if (shortcutId(key.modifiers, key.virtual_key) != shortcut_id) continue;
        // A matching key registered by a window other than the routed one is dropped, not
        // delivered.
        if (key.window != route_window_) return;
        // The wparam points at the key's registration id and is valid only for the duration of the
        // callback.
        const std::intptr_t wparam = id;
        route_(key.window, kHotKeyMessage, &wparam, 0);
        return;
    }
}

}  // namespace platform::wayland
