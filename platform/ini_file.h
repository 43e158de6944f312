// The keys of an ini file, the way the program keeps its settings (the rules of the
// text: ini_text.h). Only a regular file of a sane size is read, without ever waiting on it:
// anything else at the name (a pipe, a device, a folder), and a file of another user, counts as
// no settings, and a write refuses to replace it. A write changes only the lines of its keys
// and replaces the file as a whole (written beside itself, checked to the end, then renamed),
// so a failed write leaves the old file intact.
#pragma once

#include <QList>
#include <QString>

namespace platform {

// A settings file larger than this is not read.
inline constexpr qint64 kMaxIniFileBytes = 1 << 20;

// The value of key in section, or default_value when the file, the section or the key is
// missing or the file cannot be read.
QString readIniKey(const QString& path, const QString& section, const QString& key,
                   const QString& default_value = {});

// Results of writeIniKey besides 0 (written) and errno values.
inline constexpr int kIniNotARegularFile = -1;
inline constexpr int kIniFileTooLarge = -2;
inline constexpr int kIniValueNotOneLine = -3;
inline constexpr int kIniNotOurs = -4;

// Sets key in section, creating the file, the section and the key as needed. Returns 0 when
// written, else why not (an errno value or one of the codes above). A change that would make
// the file larger than kMaxIniFileBytes (which would no longer be read) is refused with
// kIniFileTooLarge.
int writeIniKey(const QString& path, const QString& section, const QString& key,
                const QString& value);

// Sets several keys of section in one replacement of the file: all of them are written, or
// none (the old file stays as it was).
struct IniKeyValue {
    QString key;
    QString value;
};
int writeIniKeys(const QString& path, const QString& section, const QList<IniKeyValue>& keys);

// Why a write failed, as the user reads it.
QString iniWriteErrorText(int error);

}  // namespace platform
