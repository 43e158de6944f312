// The last step of every capture. With automatic saving chosen in config.ini (read afresh on
// every call) the new picture is written at once as a BMP or JPEG file named after the capture
// time; with manual saving nothing is written and the main window comes back to its normal
// state, so that the user sees the picture.
#pragma once

#include <QString>

class QWidget;

namespace platform {
class Canvas;
}

namespace capture {

// Call at the end of every capture (full screen, foreground window, region) with the main
// window and its canvas.
void AutoSaveCapture(QWidget* main_window, platform::Canvas& main_canvas);

// folder + stem + extension, or, when a file of that name exists already (two captures in the
// same second), the first free of folder + stem + "-1" + extension, "-2", ...
QString freeFileName(const QString& folder, const QString& stem, const QString& extension);

}  // namespace capture
