// Folders of a test's own. ctest runs the cases of a test program as parallel processes, so
// config.ini, the pictures folder and "temp.bmp" must not be shared between them.
#pragma once

#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>

#include "platform/paths.h"

namespace testing_support {

// Points the program folder (runDirectory) at a fresh empty folder while it lives.
class ProgramFolder {
  public:
    ProgramFolder() { platform::setRunDirectoryForTests(dir_.path()); }
    ~ProgramFolder() { platform::setRunDirectoryForTests({}); }
    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

  private:
    QTemporaryDir dir_;
};

// The program's private temporary folder, placed under a folder of this process's own. Call
// before anything else asks for the temporary folder (the program keeps the first answer).
inline QString isolatedTemporaryFolder() {
    static QTemporaryDir* base = [] {
        auto* dir = new QTemporaryDir;  // lives until the process ends
        qputenv("TMPDIR", dir->path().toLocal8Bit());
        return dir;
    }();
    (void)base;
    return platform::temporaryFolder();
}

}  // namespace testing_support
