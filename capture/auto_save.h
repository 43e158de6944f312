// The last step of every capture. With automatic saving chosen in config.ini (read afresh on
// every call) the new picture is written at once as a BMP or JPEG file named after the capture
// time; with manual saving nothing is written and the main window comes back to its normal
// state, so that the user sees the picture.
#pragma once

#include <QString>

#include "platform/bytes.h"

class QWidget;

namespace platform {
class Canvas;
}

namespace capture {

// Call at the end of every capture (full screen, foreground window, region) with the main
// window and its canvas.
void AutoSaveCapture(QWidget* main_window, platform::Canvas& main_canvas);

// Writes file_bytes as folder + stem + extension or, when that name is taken in any form (two
// captures in the same second, a file or a link put there by somebody else), as the first
// free of folder + stem + "-1" + extension, "-2", ... A name that exists is never followed or
// replaced, also when it appears just before the write. Returns the name written, or the
// first name tried together with the errno of the failure.
struct FreeNameWrite {
    QString path;
    int error = 0;
};
FreeNameWrite writeUnderFreeName(const QString& folder, const QString& stem,
                                 const QString& extension, platform::ByteView file_bytes);

}  // namespace capture
