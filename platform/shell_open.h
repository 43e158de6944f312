// Opening a file as the desktop does on a double click.
#pragma once

#include <QString>

namespace platform {

// An executable file (a recording plays itself) is started on its own, without a shell and
// without arguments; any other file goes to the desktop's default application for it. False
// when nothing could be started.
bool openWithDefaultAction(const QString& path);

}  // namespace platform
