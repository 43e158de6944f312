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

// Everything above, once, before the first window is made.
void prepareApplication(QApplication& app);

}  // namespace program
