/*
 * Builds the save settings' paths from the run's program home, and reads or writes section "Save"
 * of config.ini through the ini file helpers. Each path is asked of programHome() on every call,
 * so it follows the home kept for the run or set by tests. Every write goes through writeKeys,
 * which first makes an installed home's settings folder.
 */
#include "platform/save_settings.h"

#include <QDir>

#include "platform/ini_file.h"
#include "platform/program_home.h"

namespace platform::save_settings {

QString configFilePath() {
    return programHome().settings_folder + QLatin1Char('/') + kFileName;
}

QString picturesFolder() {
    return programHome().pictures_parent + QLatin1Char('/') + kPicturesFolderName;
}

QString picturesFolderText() {
    return picturesFolder() + QLatin1Char('/');
}

QString readKey(const QString& key) {
    return readIniKey(configFilePath(), kSection, key, {});
}

namespace {
int writeKeys(const QList<IniKeyValue>& keys) {
    // The installed home's settings folder appears with the first save, as config.ini does.
    const ProgramHome home = programHome();
    // A portable home's settings folder is the program's own folder, so only the installed one may
    // be missing. The result of mkpath is not checked: a folder that could not be made shows up as
    // the error from writeIniKeys.
    if (home.kind == HomeKind::Installed) QDir().mkpath(home.settings_folder);
    return writeIniKeys(configFilePath(), kSection, keys);
}
}  // namespace

int writeKey(const QString& key, const QString& value) {
    return writeKeys({{key, value}});
}

int writeSaveKeys(const QString& method, const QString& path, const QString& mode) {
    return writeKeys({{kMethodKey, method}, {kPathKey, path}, {kModeKey, mode}});
}

namespace {
// QByteArray::toLower changes ASCII letters only, as the program's lower-case conversion does.
bool equalsInLowerCase(const QString& value, const QString& lower_case_word) {
    return value.toUtf8().toLower() == lower_case_word.toUtf8();
}
}  // namespace

bool isAutomaticMethod(const QString& method) {
    return equalsInLowerCase(method, kAutomaticMethod);
}

bool isBmpMode(const QString& mode) {
    return equalsInLowerCase(mode, kBmpMode);
}

}  // namespace platform::save_settings
