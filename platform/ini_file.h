// One key of an ini file at a time, the way the program keeps its settings: section and key
// names match in any letter case, values are taken as they stand (no escapes, no lists), and
// a write keeps everything else in the file. As in the Windows profile files, spaces around
// a value are not part of it unless the value is put in double quotes; such a value is
// written back in quotes.
#pragma once

#include <QString>

namespace platform {

// The value of key in section, or default_value when the file, the section or the key is
// missing or the file cannot be read.
QString readIniKey(const QString& path, const QString& section, const QString& key,
                   const QString& default_value = {});

// Sets key in section, creating the file, the section and the key as needed. The file is
// replaced as a whole (written beside itself, then renamed), so a failed write leaves the
// old file intact. False when the file could not be written.
bool writeIniKey(const QString& path, const QString& section, const QString& key,
                 const QString& value);

}  // namespace platform
