// One running program per user and display: the first start listens on a local socket in a
// folder of the user's own, later starts hand their request to it and end.
//
// The socket lives in $XDG_RUNTIME_DIR/qinghe/ (else in the private temporary folder), a folder
// of mode 0700 that belongs to the user and is not a link; its name carries the display (the
// Wayland display, else the X display), so programs on different displays of one user, as the
// parallel end-to-end tests run them, never meet. Both ends check that the other end is the
// same user (SO_PEERCRED).
//
// A request is one line of at most kMaxRequestBytes bytes; the answer is "ok" or "unknown".
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>

#include "platform/unique_fd.h"

class QSocketNotifier;

namespace platform {

inline constexpr int kMaxRequestBytes = 64;

// The part of the socket's name that stands for the display: from WAYLAND_DISPLAY when set,
// else DISPLAY without its screen number (":0.0" and ":0" are one display); only letters,
// digits, '.', '-' and '_' (anything else becomes '_').
QString instanceKey(const QByteArray& wayland_display, const QByteArray& x_display);

// The socket's full path for this process's display, its folder made if missing; empty when
// no private folder can be had (the program then runs without looking for another instance).
QString instanceSocketPath();

// Held from the look for a running program until this one listens (or has handed over), so
// that two programs started at once do not both become the first.
class InstanceStartLock {
  public:
    // Waits at most timeout_ms for the lock; locked() says whether it was had.
    InstanceStartLock(const QString& socket_path, int timeout_ms);
    bool locked() const { return fd_.valid(); }
    void release() { fd_.reset(); }

  private:
    UniqueFd fd_;
};

enum class HandOver {
    Delivered,   // the running program answered "ok"
    NoInstance,  // nobody listens there (no socket, or one left behind by a program that died)
    Refused,     // somebody listens who is not this user, or who answered otherwise
    NoAnswer,    // the running program did not answer within the time limit
};

// Sends one request to the program listening at socket_path and waits for its answer. Plain
// POSIX: usable before any Qt application exists.
HandOver sendToRunningInstance(const QString& socket_path, const QByteArray& request,
                               int timeout_ms);

// The first program's end: answers requests of the same user while the event loop runs.
class InstanceServer : public QObject {
    Q_OBJECT
  public:
    explicit InstanceServer(QObject* parent = nullptr);
    ~InstanceServer() override;

    // Listens at socket_path, replacing a socket left behind there (call it under the
    // InstanceStartLock, after sendToRunningInstance found nobody). False when it cannot.
    bool listen(const QString& socket_path);
    // Stops listening and removes the socket's name.
    void close();
    QString socketPath() const { return socket_path_; }

    // Whether a request word is one the program acts on; the server answers "unknown" to
    // others and does not pass them on.
    void setKnownRequest(std::function<bool(const QByteArray&)> known) {
        known_ = std::move(known);
    }

  signals:
    // A request of the same user, answered "ok" already.
    void requestReceived(const QByteArray& request);

  private:
    struct Connection;
    void acceptConnections();
    void readRequest(int key);
    void drop(int key);

    UniqueFd listen_fd_;
    QString socket_path_;
    QSocketNotifier* listen_notifier_ = nullptr;
    std::map<int, std::unique_ptr<Connection>> connections_;
    std::function<bool(const QByteArray&)> known_;
};

}  // namespace platform
