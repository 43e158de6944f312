// The application as the program runs it: the program's style, Qt's own texts (file dialogs,
// their questions, the edit boxes' menus) in Chinese, and the program's icon on every window.
#pragma once

class QApplication;
class QIcon;

namespace program {

// Loads Qt's Chinese texts (qtbase_zh_CN from Qt's translations folder, and the few it lacks)
// into the application and makes Chinese the default locale. False when Qt's texts are not
// installed: they then stay English.
bool installQtChineseTexts();

// The program's icon at 16 x 16 and 32 x 32 pixels.
QIcon programIcon();

// Before the application object is made: Qt takes its plugins from its own plugin folder
// only, never from the program's folder (which others may be able to write), and a signal
// for a file grown past the size limit no longer ends the program (every write reports
// EFBIG instead, and is checked). The program's resources hold an empty qt.conf, which Qt
// reads in place of one beside the program.
void prepareProcess();

// Removes the temporaries that saves killed midway left in the folders the program writes:
// config.ini's folder, the pictures folder and the folder of automatic saving.
void removeStaleTemporaries();

// Everything above, once, before the first window is made.
void prepareApplication(QApplication& app);

}  // namespace program
