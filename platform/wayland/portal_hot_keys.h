// Hot keys in a Wayland session, through the desktop's org.freedesktop.portal.GlobalShortcuts
// (KDE Plasma; GNOME from 48). A Wayland client cannot grab keys itself: it asks the desktop
// for shortcuts, which the desktop may show to the user and let them change, and hears of a
// press as the portal's Activated signal.
//
// The portal binds a set of shortcuts once per session, so every change of the registered
// keys (the options dialog, the stop key while a recording runs) closes the session and
// opens a new one with the whole set: CreateSession with the shortcuts in its "shortcuts"
// option (KDE 5.27 registers only those), then BindShortcuts with the same list. Requests run
// in the background; a registration is counted as had once it is asked for, since the portal
// answers later and may let the user choose another key.
#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <map>

#include "platform/hot_keys.h"

class QDBusArgument;
class QDBusMessage;

namespace platform::wayland {

inline const QString kGlobalShortcutsInterface =
    QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// One entry of the portal's a(sa{sv}) shortcut lists.
struct PortalShortcut {
    QString id;
    QVariantMap properties;  // "description", "preferred_trigger"; in answers "trigger_description"
};

// Its D-Bus form, (sa{sv}).
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut);
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut);

// The shortcut id and the trigger (in the XDG shortcut form, "CTRL+ALT+a", "F10") of a key.
QString shortcutId(unsigned modifiers, unsigned virtual_key);
QString preferredTrigger(unsigned modifiers, unsigned virtual_key);

class PortalHotKeys final : public QObject, public HotKeys {
    Q_OBJECT
  public:
    explicit PortalHotKeys(QDBusConnection bus = QDBusConnection::sessionBus());
    ~PortalHotKeys() override;

    int registerHotKey(WindowHandle window, unsigned modifiers, unsigned virtual_key) override;
    bool unregisterHotKey(WindowHandle window, int id) override;
    bool routeMessage(WindowHandle window, unsigned message, MessageCallback callback) override;
    // Shown by the desktop beside the key (KDE's shortcut settings): "青禾影匠：全屏截图".
    void describeHotKey(int id, const QString& description) override;

    // The shortcuts the portal bound in the last session, as it answered; for tests and for
    // telling the user which keys the desktop gave.
    const QList<PortalShortcut>& boundShortcuts() const { return bound_; }
    // Whether the last binding has been answered (successfully or not) with nothing pending.
    bool isSettled() const { return state_ == State::Idle && !rebind_wanted_; }

  signals:
    // The portal answered the binding of the present set of keys (ok false: it refused or
    // could not be reached).
    void bindingFinished(bool ok);

  private slots:
    void onResponse(const QDBusMessage& message);
    void onActivated(const QDBusMessage& message);

  private:
    enum class State { Idle, Creating, Binding };
    void scheduleRebind();
    void rebind();
    void closeSession();
    QList<PortalShortcut> wantedShortcuts() const;
    // Calls a portal method whose answer comes as a Request's Response (a failed call, or no
    // answer in time, finishes the binding as failed). The request's path is predicted from
    // the token and watched before the call.
    void callRequest(const QString& method, const QVariantList& arguments, const QString& token);
    void finishBinding(bool ok);

    struct Key {
        WindowHandle window;
        unsigned modifiers;
        unsigned virtual_key;
        QString description;
    };
    QDBusConnection bus_;
    std::map<int, Key> keys_;
    int next_id_ = 1;
    MessageCallback route_;
    WindowHandle route_window_ = 0;

    State state_ = State::Idle;
    bool rebind_wanted_ = false;
    bool rebind_scheduled_ = false;
    QString request_path_;  // the request being answered
    QString session_path_;  // the session whose shortcuts are in force
    QList<PortalShortcut> requested_;
    QList<PortalShortcut> bound_;
};

}  // namespace platform::wayland

Q_DECLARE_METATYPE(platform::wayland::PortalShortcut)
