#include "platform/instance_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/paths.h"

namespace platform {

namespace {

// How long a connection may take to send its one line.
constexpr int kRequestTimeout_ms = 5000;
// A display name that does not fit in a socket's name is shortened to this many bytes.
constexpr int kMaxKeyBytes = 48;

bool peerIsUs(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == getuid();
}

// The folder at path, made if missing: ours, not a link, closed to everybody else.
bool ensurePrivateFolder(const QByteArray& path) {
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return false;
    UniqueFd dir(open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!dir.valid() || fstat(dir.get(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid()) return false;
    // Ours but opened up (by hand, or by an old umask): close it again.
    return (st.st_mode & 077) == 0 || fchmod(dir.get(), 0700) == 0;
}

bool runtimeFolderUsable(const QByteArray& path) {
    if (!path.startsWith('/')) return false;
    struct stat st {};
    // The runtime folder the session made for us: ours and closed to others.
    return stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
           (st.st_mode & 077) == 0;
}

bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + done,
                                 static_cast<std::size_t>(bytes.size() - done), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

}  // namespace

QString instanceKey(const QByteArray& wayland_display, const QByteArray& x_display) {
    QByteArray name;
    if (!wayland_display.isEmpty()) {
        name = "wayland-" + wayland_display;
    } else if (!x_display.isEmpty()) {
        QByteArray display = x_display;
        // ":0.1" is screen 1 of display :0: one display, one program.
        const qsizetype colon = display.lastIndexOf(':');
        const qsizetype dot = display.lastIndexOf('.');
        if (colon >= 0 && dot > colon) display.truncate(dot);
        name = "x11-" + display;
    } else {
        name = "no-display";
    }
    for (char& c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        if (!plain) c = '_';
    }
    if (name.size() > kMaxKeyBytes) {
        // A long name (a socket path as display) keeps its start and a digest of the whole.
        const QByteArray digest = QByteArray::number(qHash(name), 16);
        name = name.left(kMaxKeyBytes - digest.size() - 1) + '-' + digest;
    }
    if (name.startsWith('.')) name.prepend('_');
    return QString::fromLatin1(name);
}

QString instanceSocketPath() {
    QByteArray folder;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtimeFolderUsable(runtime)) {
        folder = runtime + "/qinghe";
        if (!ensurePrivateFolder(folder)) folder.clear();
    }
    if (folder.isEmpty()) {
        // The private temporary folder is checked the same way (ours, 0700, no link).
        const QString temporary = temporaryFolder();
        if (temporary.isEmpty()) return {};
        folder = QFile::encodeName(temporary);
        while (folder.endsWith('/')) folder.chop(1);
    }
    const QString key = instanceKey(qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY"));
    const QString path = QFile::decodeName(folder) + "/instance-" + key;
    // A socket's name holds at most sizeof(sun_path) - 1 bytes.
    if (QFile::encodeName(path).size() >= static_cast<qsizetype>(sizeof(sockaddr_un{}.sun_path)))
        return {};
    return path;
}

InstanceStartLock::InstanceStartLock(const QString& socket_path, int timeout_ms) {
    const QByteArray path = QFile::encodeName(socket_path) + ".lock";
    UniqueFd fd(open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid()) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) return;
        if (std::chrono::steady_clock::now() >= deadline) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    fd_ = std::move(fd);
}

HandOver sendToRunningInstance(const QString& socket_path, const QByteArray& request,
                               int timeout_ms) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socket_path);
    if (path.isEmpty() || path.size() >= static_cast<qsizetype>(sizeof address.sun_path))
        return HandOver::NoInstance;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.valid()) return HandOver::NoInstance;
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // No socket, or one whose program has gone: nobody runs.
        return errno == ENOENT || errno == ECONNREFUSED ? HandOver::NoInstance : HandOver::Refused;
    }
    if (!peerIsUs(fd.get())) return HandOver::Refused;
    if (!writeAll(fd.get(), request.left(kMaxRequestBytes - 1) + '\n')) return HandOver::NoAnswer;

    QByteArray answer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!answer.contains('\n') && answer.size() < kMaxRequestBytes) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return HandOver::NoAnswer;
        pollfd waiting{fd.get(), POLLIN, 0};
        const int ready = poll(&waiting, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return HandOver::NoAnswer;
        char buffer[kMaxRequestBytes];
        const ssize_t n = ::recv(fd.get(), buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return HandOver::NoAnswer;
        answer.append(buffer, n);
    }
    return answer.startsWith("ok\n") ? HandOver::Delivered : HandOver::Refused;
}

// One connection: the line it has sent so far, until it ends or its time is up.
struct InstanceServer::Connection {
    UniqueFd fd;
    QByteArray line;
    QSocketNotifier* notifier = nullptr;
    QTimer* deadline = nullptr;
};

InstanceServer::InstanceServer(QObject* parent) : QObject(parent) {}

InstanceServer::~InstanceServer() {
    close();
}

void InstanceServer::close() {
    for (auto& [fd, connection] : connections_) {
        delete connection->notifier;
        delete connection->deadline;
    }
    connections_.clear();
    delete listen_notifier_;
    listen_notifier_ = nullptr;
    if (listen_fd_.valid()) {
        // The name goes with the program, so the next start does not first try a dead socket.
        unlink(QFile::encodeName(socket_path_).constData());
        listen_fd_.reset();
    }
}

bool InstanceServer::listen(const QString& socket_path) {
    close();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socket_path);
    if (path.isEmpty() || path.size() >= static_cast<qsizetype>(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.valid()) return false;
    // A socket left behind by a program that died (nobody answered there). Only a socket is
    // removed: any other file of that name stays, and the bind below fails on it.
    struct stat st {};
    if (lstat(path.constData(), &st) == 0 && S_ISSOCK(st.st_mode)) unlink(path.constData());
    if (bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return false;
    // The folder already keeps others out; the socket itself is closed to them as well.
    chmod(path.constData(), 0600);
    if (::listen(fd.get(), 8) != 0) {
        unlink(path.constData());
        return false;
    }
    listen_fd_ = std::move(fd);
    socket_path_ = socket_path;
    listen_notifier_ = new QSocketNotifier(listen_fd_.get(), QSocketNotifier::Read, this);
    connect(listen_notifier_, &QSocketNotifier::activated, this,
            &InstanceServer::acceptConnections);
    return true;
}

void InstanceServer::acceptConnections() {
    for (;;) {
        UniqueFd fd(accept4(listen_fd_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!fd.valid()) return;  // EAGAIN: nobody else waits
        if (!peerIsUs(fd.get())) continue;
        const int key = fd.get();
        auto connection = std::make_unique<Connection>();
        connection->fd = std::move(fd);
        connection->notifier = new QSocketNotifier(key, QSocketNotifier::Read, this);
        connect(connection->notifier, &QSocketNotifier::activated, this,
                [this, key] { readRequest(key); });
        // A peer that connects and says nothing is let go.
        connection->deadline = new QTimer(this);
        connection->deadline->setSingleShot(true);
        connect(connection->deadline, &QTimer::timeout, this, [this, key] { drop(key); });
        connection->deadline->start(kRequestTimeout_ms);
        connections_[key] = std::move(connection);
    }
}

void InstanceServer::drop(int key) {
    const auto found = connections_.find(key);
    if (found == connections_.end()) return;
    // Deleted later: this may run inside the notifier's own signal.
    found->second->notifier->setEnabled(false);
    found->second->notifier->deleteLater();
    found->second->deadline->deleteLater();
    connections_.erase(found);
}

void InstanceServer::readRequest(int key) {
    const auto found = connections_.find(key);
    if (found == connections_.end()) return;
    Connection& connection = *found->second;
    char buffer[kMaxRequestBytes];
    const ssize_t n = ::recv(connection.fd.get(), buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n <= 0) {
        drop(key);
        return;
    }
    connection.line.append(buffer, n);
    const qsizetype end = connection.line.indexOf('\n');
    if (end < 0) {
        if (connection.line.size() >= kMaxRequestBytes) drop(key);
        return;
    }
    const QByteArray request = connection.line.left(end).trimmed();
    const bool known = known_ ? known_(request) : true;
    writeAll(connection.fd.get(), known ? "ok\n" : "unknown\n");
    drop(key);
    if (known) emit requestReceived(request);
}

}  // namespace platform
