#include "program/application_setup.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

#include "platform/own_pictures.h"

namespace program {

bool installQtChineseTexts() {
    // Lives as long as the application: Qt looks its texts up whenever it draws them.
    static QTranslator* translator = nullptr;
    if (translator != nullptr) return true;
    auto* loaded = new QTranslator(QCoreApplication::instance());
    if (!loaded->load(QStringLiteral("qtbase_zh_CN"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(loaded)) {
        delete loaded;
        return false;
    }
    translator = loaded;
    return true;
}

QIcon programIcon() {
    QIcon icon;
    icon.addPixmap(platform::ownPixmap(QStringLiteral(":/icons/qinghe-16.png")));
    icon.addPixmap(platform::ownPixmap(QStringLiteral(":/icons/qinghe.png")));
    return icon;
}

void prepareApplication(QApplication& app) {
    QApplication::setStyle(new platform::QuickPictureStyle);  // the application owns it
    // Used for nothing the user sees: untitled message boxes get the product's name from the
    // dialog seam (a display name would be added to every window's title).
    QApplication::setApplicationName(QStringLiteral("qinghe"));
    installQtChineseTexts();
    // Every window without an icon of its own shows it, the main window between the blinks of
    // the recording indicator included.
    app.setWindowIcon(programIcon());
}

}  // namespace program
