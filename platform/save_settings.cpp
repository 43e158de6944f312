#include "platform/save_settings.h"

#include "platform/ini_file.h"
#include "platform/paths.h"

namespace platform::save_settings {

QString configFilePath() {
    return runDirectory() + QLatin1Char('/') + kFileName;
}

QString picturesFolder() {
    return runDirectory() + QLatin1Char('/') + kPicturesFolderName;
}

QString picturesFolderText() {
    return picturesFolder() + QLatin1Char('/');
}

QString readKey(const QString& key) {
    return readIniKey(configFilePath(), kSection, key, {});
}

int writeSaveKeys(const QString& method, const QString& path, const QString& mode) {
    return writeIniKeys(configFilePath(), kSection,
                        {{kMethodKey, method}, {kPathKey, path}, {kModeKey, mode}});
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
