// Opening a file as the desktop does on a double click, and starting a program the program
// carries as bytes.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/bytes.h"

namespace platform {

// An executable file (a recording plays itself) is started on its own, without a shell and
// without arguments; any other file goes to the desktop's default application for it. False
// when nothing could be started.
bool openWithDefaultAction(const QString& path);

// Starts the executable whose file bytes are `program`, detached, with `arguments` handed over
// as they stand (no shell: a name is never read as anything but a name). The bytes run from a
// sealed anonymous file of this process, so nothing is written to disk. False when it could not
// be started.
bool startProgramFromBytes(ByteView program, const QStringList& arguments);

}  // namespace platform
