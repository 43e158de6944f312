#include "platform/wayland/screencast_token.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/safe_write.h"

namespace platform::wayland {

namespace {

// The portal's tokens are UUIDs; anything much longer or with other bytes is not one.
constexpr int kLongestToken = 256;

bool looksLikeToken(const QString& token) {
    if (token.isEmpty() || token.size() > kLongestToken) return false;
    for (const QChar c : token)
        if (c.unicode() > 0x7e || c.unicode() <= 0x20) return false;
    return true;
}

}  // namespace

QString screenCastTokenPath() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/qinghe/screencast-restore-token");
}

QString loadScreenCastToken() {
    QFile file(screenCastTokenPath());
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QString token = QString::fromUtf8(file.read(kLongestToken + 2)).trimmed();
    return looksLikeToken(token) ? token : QString();
}

bool saveScreenCastToken(const QString& token) {
    const QString path = screenCastTokenPath();
    if (token.isEmpty()) return !QFile::exists(path) || QFile::remove(path);
    if (!looksLikeToken(token)) return false;
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    const QByteArray bytes = token.toUtf8() + '\n';
    SafeWriteOptions options;
    options.mode = 0600;  // it lets a program record the screen without asking
    options.sync = false;
    if (writeFileSafely(path,
                        ByteView(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                 static_cast<std::size_t>(bytes.size())),
                        options) != 0)
        return false;
    // A replaced file keeps its permissions; the token is for this user's eyes in any case.
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace platform::wayland
