// The channel between two starts of the program: the socket's name per display, a request
// handed over and answered, nobody listening, a socket left behind by a program that died,
// a folder opened up to others, and a peer of another user.
#include "platform/instance_channel.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <future>

namespace {

using platform::HandOver;

TEST(InstanceKeyTest, OneKeyPerDisplayMadeOfPlainCharacters) {
    struct Case {
        const char* wayland;
        const char* x;
        const char* key;
    };
    const Case cases[] = {
        {"", ":0", "x11-_0"},
        {"", ":0.0", "x11-_0"},  // screen 0 of display :0
        {"", ":0.1", "x11-_0"},
        {"", ":12", "x11-_12"},
        {"", "localhost:10.0", "x11-localhost_10"},
        {"wayland-0", ":0", "wayland-wayland-0"},  // a Wayland session's own display wins
        {"wayland-1", "", "wayland-wayland-1"},
        {"/run/user/1000/wl sock", "", "wayland-_run_user_1000_wl_sock"},
        {"", "", "no-display"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::instanceKey(c.wayland, c.x), QString::fromLatin1(c.key)) << c.x;
    // Different displays never share a key, however long their names.
    const QByteArray long_a(300, 'a');
    const QByteArray long_b = QByteArray(299, 'a') + 'b';
    const QString key_a = platform::instanceKey(long_a, "");
    EXPECT_LE(key_a.size(), 48);
    EXPECT_NE(key_a, platform::instanceKey(long_b, ""));
}

sockaddr_un addressOf(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    std::memcpy(address.sun_path, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return address;
}

// A socket that listens at path and never accepts: a program that hangs, or (once closed) one
// that died and left its socket's name behind. -1 when it cannot be made.
int listenerThatNeverAnswers(const QString& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = addressOf(path);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 1) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Runs the event loop until the future is ready (the client waits on another thread, the
// server answers on this one).
template <typename T>
T await(std::future<T>& result) {
    QDeadlineTimer deadline(10000);
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        if (deadline.hasExpired()) {
            ADD_FAILURE() << "no result within 10 s";
            break;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return result.get();
}

class InstanceChannelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        socket_path = folder.filePath(QStringLiteral("instance-x11-_9"));
    }
    std::future<HandOver> send(const QByteArray& request) {
        return std::async(std::launch::async, [this, request] {
            return platform::sendToRunningInstance(socket_path, request, 5000);
        });
    }

    QTemporaryDir folder;
    QString socket_path;
};

TEST_F(InstanceChannelTest, ARequestIsAnsweredAndPassedOnOnlyWhenKnown) {
    platform::InstanceServer server;
    server.setKnownRequest([](const QByteArray& word) { return word == "capture-screen"; });
    QList<QByteArray> received;
    QObject::connect(&server, &platform::InstanceServer::requestReceived,
                     [&](const QByteArray& word) { received.append(word); });
    ASSERT_TRUE(server.listen(socket_path));
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(socket_path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);  // the socket is closed to others as well

    auto delivered = send("capture-screen");
    EXPECT_EQ(await(delivered), HandOver::Delivered);
    auto unknown = send("format-disk");
    EXPECT_EQ(await(unknown), HandOver::Refused);
    EXPECT_EQ(received, QList<QByteArray>{"capture-screen"});

    // The name goes with the server: the next start finds nobody.
    server.close();
    EXPECT_FALSE(QFile::exists(socket_path));
    EXPECT_EQ(platform::sendToRunningInstance(socket_path, "show", 1000), HandOver::NoInstance);
}

TEST_F(InstanceChannelTest, ASocketLeftBehindCountsAsNobodyAndIsReplaced) {
    // A program that died: its socket's name stays, nobody accepts on it.
    const int fd = listenerThatNeverAnswers(socket_path);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_TRUE(QFile::exists(socket_path));
    EXPECT_EQ(platform::sendToRunningInstance(socket_path, "show", 1000), HandOver::NoInstance);

    platform::InstanceServer server;
    ASSERT_TRUE(server.listen(socket_path));
    auto delivered = send("show");
    EXPECT_EQ(await(delivered), HandOver::Delivered);
}

TEST_F(InstanceChannelTest, AFileOfThatNameThatIsNoSocketIsLeftAlone) {
    QFile plain(socket_path);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("mine");
    plain.close();
    platform::InstanceServer server;
    EXPECT_FALSE(server.listen(socket_path));
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    EXPECT_EQ(plain.readAll(), QByteArray("mine"));
}

TEST_F(InstanceChannelTest, AProgramThatDoesNotAnswerIsGivenUpInTime) {
    const QString hung_path = socket_path + QStringLiteral("-hung");
    const int fd = listenerThatNeverAnswers(hung_path);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(platform::sendToRunningInstance(hung_path, "show", 200), HandOver::NoAnswer);
    close(fd);
}

TEST_F(InstanceChannelTest, AnotherUsersRequestIsNeitherAnsweredNorPassedOn) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    // The socket in a folder everybody may enter, so that only the server's own check stands
    // between another user and the program.
    chmod(QFile::encodeName(folder.path()).constData(), 0755);
    platform::InstanceServer server;
    ASSERT_TRUE(server.listen(socket_path));
    chmod(QFile::encodeName(socket_path).constData(), 0666);
    bool passed_on = false;
    QObject::connect(&server, &platform::InstanceServer::requestReceived,
                     [&](const QByteArray&) { passed_on = true; });

    // Made before the fork: the child of a process with threads may only make system calls.
    const sockaddr_un address = addressOf(socket_path);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
        // Connecting by hand: the client's own check would refuse a server of another user.
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            _exit(11);
        // Already closed on us (refused) when the write fails; no SIGPIPE for that.
        if (::send(fd, "show\n", 5, MSG_NOSIGNAL) != 5) _exit(0);
        char answer[8];
        _exit(read(fd, answer, sizeof answer) > 0 ? 12 : 0);
    }
    int status = 0;
    QDeadlineTimer deadline(10000);
    while (waitpid(child, &status, WNOHANG) == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no other user, 11: no connection, 12: answered";
    QCoreApplication::processEvents();
    EXPECT_FALSE(passed_on);
}

TEST(InstanceSocketPathTest, LiesInAPrivateFolderOfTheRuntimeFolderAndClosesItAgain) {
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QByteArray runtime_path = QFile::encodeName(runtime.path());
    chmod(runtime_path.constData(), 0700);
    const QByteArray saved_runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray saved_display = qgetenv("DISPLAY");
    const QByteArray saved_wayland = qgetenv("WAYLAND_DISPLAY");
    qputenv("XDG_RUNTIME_DIR", runtime_path);
    qputenv("DISPLAY", ":7.0");
    qunsetenv("WAYLAND_DISPLAY");

    EXPECT_EQ(platform::instanceSocketPath(), runtime.filePath("qinghe/instance-x11-_7"));
    struct stat st {};
    ASSERT_EQ(stat((runtime_path + "/qinghe").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Opened up by somebody (an old umask, a hand): closed again on the next start.
    chmod((runtime_path + "/qinghe").constData(), 0777);
    EXPECT_FALSE(platform::instanceSocketPath().isEmpty());
    ASSERT_EQ(stat((runtime_path + "/qinghe").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A runtime folder others may enter is not used; the private temporary folder is.
    chmod(runtime_path.constData(), 0755);
    const QString fallback = platform::instanceSocketPath();
    EXPECT_FALSE(fallback.startsWith(runtime.path()));
    EXPECT_TRUE(fallback.endsWith(QStringLiteral("/instance-x11-_7")));

    qputenv("XDG_RUNTIME_DIR", saved_runtime);
    qputenv("DISPLAY", saved_display);
    if (!saved_wayland.isEmpty()) qputenv("WAYLAND_DISPLAY", saved_wayland);
}

}  // namespace
