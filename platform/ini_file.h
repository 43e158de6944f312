// One key of an ini file at a time, the way the program keeps its settings (the rules of the
// text: ini_text.h). Only a regular file of a sane size is read, without ever waiting on it:
// anything else at the name (a pipe, a device, a folder), and a file of another user, counts as
// no settings, and a write refuses to replace it. A write changes only the line of its key and
// replaces the file as a whole (written beside itself, checked to the end, then renamed), so a
// failed write leaves the old file intact.
#pragma once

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
// written, else why not (an errno value or one of the codes above).
int writeIniKey(const QString& path, const QString& section, const QString& key,
                const QString& value);

// Why a write failed, as the user reads it.
QString iniWriteErrorText(int error);

}  // namespace platform
