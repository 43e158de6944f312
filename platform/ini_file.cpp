#include "platform/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <string>

#include "platform/ini_text.h"
#include "platform/safe_write.h"
#include "platform/system_error_text.h"
#include "platform/unique_fd.h"

namespace platform {

namespace {

// The file's bytes: 0 and text filled when read, 0 and empty text when there is no file,
// otherwise why it cannot be read.
int loadIniText(const QString& path, std::string& text) {
    text.clear();
    // O_NONBLOCK: opening a named pipe must not wait for a writer.
    const UniqueFd fd(
        open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) return errno == ENOENT ? 0 : errno;
    struct stat st {};
    if (fstat(fd.get(), &st) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return kIniNotARegularFile;
    // Settings that somebody else put there are not the user's: another user's config.ini in a
    // folder that both can write would otherwise choose where the user's captures go.
    if (st.st_uid != getuid()) return kIniNotOurs;
    if (st.st_size > kMaxIniFileBytes) return kIniFileTooLarge;
    // The size may change while reading; never take in more than the limit.
    char buffer[16384];
    for (;;) {
        const ssize_t n = read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return 0;
        if (text.size() + static_cast<std::size_t>(n) > static_cast<std::size_t>(kMaxIniFileBytes))
            return kIniFileTooLarge;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace

QString readIniKey(const QString& path, const QString& section, const QString& key,
                   const QString& default_value) {
    std::string text;
    if (loadIniText(path, text) != 0) return default_value;
    const auto value =
        ini_text::findValue(text, section.toUtf8().toStdString(), key.toUtf8().toStdString());
    return value ? QString::fromUtf8(value->data(), static_cast<qsizetype>(value->size()))
                 : default_value;
}

int writeIniKey(const QString& path, const QString& section, const QString& key,
                const QString& value) {
    return writeIniKeys(path, section, {{key, value}});
}

int writeIniKeys(const QString& path, const QString& section, const QList<IniKeyValue>& keys) {
    std::string text;
    if (const int error = loadIniText(path, text); error != 0) return error;
    const std::string section_name = section.toUtf8().toStdString();
    for (const IniKeyValue& key : keys) {
        auto changed = ini_text::withValue(text, section_name, key.key.toUtf8().toStdString(),
                                           key.value.toUtf8().toStdString());
        if (!changed) return kIniValueNotOneLine;
        text = std::move(*changed);
    }
    // A file the program would no longer read is no settings file.
    if (text.size() > static_cast<std::size_t>(kMaxIniFileBytes)) return kIniFileTooLarge;
    return writeFileSafely(
        path, ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

QString iniWriteErrorText(int error) {
    switch (error) {
        case kIniNotARegularFile:
            return QStringLiteral("它不是普通文件");
        case kIniFileTooLarge:
            return QStringLiteral("文件太大");
        case kIniValueNotOneLine:
            return QStringLiteral("要写入的值含有换行");
        case kIniNotOurs:
            return QStringLiteral("它属于其他用户");
        default:
            return systemErrorText(error);
    }
}

}  // namespace platform
