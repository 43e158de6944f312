#include "platform/ini_file.h"

// Narrow UTF-8 text only: no wide-character conversion layer is needed. Debian's header keeps
// its template bodies behind SI_IMPLEMENTATION; this file is their one user.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <QFile>
#include <string>

#include "platform/paths.h"

namespace platform {

namespace {

// CSimpleIniA compares section and key names without regard to letter case.
void configure(CSimpleIniA& ini) {
    ini.SetUnicode(true);     // UTF-8, a byte order mark is skipped
    ini.SetMultiKey(false);   // a key set twice keeps one value
    ini.SetMultiLine(false);  // no "<<<" blocks: a value is the rest of its line
    ini.SetQuotes(true);      // "..." keeps spaces at the ends of a value
    ini.SetSpaces(false);     // key=value, as the Windows profile functions write it
}

// Loads the file; false when it exists but cannot be read or parsed. A missing file is an
// empty one.
bool load(CSimpleIniA& ini, const QString& path) {
    QFile file(path);
    if (!file.exists()) return true;
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray data = file.readAll();
    return ini.LoadData(data.constData(), static_cast<std::size_t>(data.size())) >= 0;
}

}  // namespace

QString readIniKey(const QString& path, const QString& section, const QString& key,
                   const QString& default_value) {
    CSimpleIniA ini;
    configure(ini);
    if (!load(ini, path)) return default_value;
    const char* value = ini.GetValue(section.toUtf8().constData(), key.toUtf8().constData());
    return value ? QString::fromUtf8(value) : default_value;
}

bool writeIniKey(const QString& path, const QString& section, const QString& key,
                 const QString& value) {
    CSimpleIniA ini;
    configure(ini);
    if (!load(ini, path)) return false;
    if (ini.SetValue(section.toUtf8().constData(), key.toUtf8().constData(),
                     value.toUtf8().constData()) < 0)
        return false;
    std::string text;
    if (ini.Save(text) < 0) return false;
    return writeFileAtomically(path, text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace platform
