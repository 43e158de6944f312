// The save settings: section "Save" of config.ini in the program's home (program_home.h), written
// by the options dialog and read by the automatic save after every capture.
//   Method  "auto" = automatic saving; anything else (empty, missing) = manual saving
//   Path    the folder of automatic saving; empty = the pictures folder
//   Mode    "bmp" = BMP files; anything else = JPEG files
// Readers compare Method and Mode in lower case, byte for byte; Path is taken as it stands.
#pragma once

#include <QString>

namespace platform::save_settings {

inline const QString kFileName = QStringLiteral("config.ini");
inline const QString kSection = QStringLiteral("Save");
inline const QString kMethodKey = QStringLiteral("Method");
inline const QString kPathKey = QStringLiteral("Path");
inline const QString kModeKey = QStringLiteral("Mode");

inline const QString kAutomaticMethod = QStringLiteral("auto");
inline const QString kBmpMode = QStringLiteral("bmp");
inline const QString kJpegMode = QStringLiteral("jpg");

// The folder for pictures in the home's pictures folder, "截屏文件".
inline const QString kPicturesFolderName = QStringLiteral("截屏文件");

// The home's settings folder + "/config.ini".
QString configFilePath();
// The home's pictures folder + "/截屏文件", without a trailing separator (the save dialog's
// folder).
QString picturesFolder();
// The same with a trailing "/", with it (the default folder of automatic saving).
QString picturesFolderText();

// One key of section "Save", read afresh from the file; empty when missing.
QString readKey(const QString& key);
// Writes one key of section "Save"; 0 when written, else why not (platform::writeIniKeys).
int writeKey(const QString& key, const QString& value);
// Writes Method, Path and Mode in one replacement of the file: all three or none. 0 when
// written, else why not (platform::writeIniKeys).
int writeSaveKeys(const QString& method, const QString& path, const QString& mode);

// ASCII letters to lower case, then a byte comparison: "AUTO" counts, "auto " does not.
bool isAutomaticMethod(const QString& method);
bool isBmpMode(const QString& mode);

}  // namespace platform::save_settings
