#include "program/application_setup.h"

#include <QApplication>
#include <QFileInfo>
#include <csignal>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

#include "platform/own_pictures.h"
#include "platform/paths.h"
#include "platform/safe_write.h"
#include "platform/save_settings.h"

namespace program {

namespace {

// The few texts of Qt's file dialogs that its Chinese catalogue (Qt 6.4) lacks: the kinds of
// the entries in the file list.
class MissingQtTexts final : public QTranslator {
  public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
        static const char* const kTexts[][2] = {
            {"Folder", "文件夹"}, {"File", "文件"}, {"Drive", "驱动器"}, {"Shortcut", "快捷方式"}};
        for (const auto& text : kTexts)
            if (qstrcmp(source, text[0]) == 0) return QString::fromUtf8(text[1]);
        return {};
    }
};

}  // namespace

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
    QCoreApplication::installTranslator(new MissingQtTexts(QCoreApplication::instance()));
    // Texts Qt takes from the locale rather than from a catalogue (the kinds of files in the
    // file dialogs) in Chinese as well.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    return true;
}

QIcon programIcon() {
    QIcon icon;
    icon.addPixmap(platform::ownPixmap(QStringLiteral(":/icons/qinghe-16.png")));
    icon.addPixmap(platform::ownPixmap(QStringLiteral(":/icons/qinghe.png")));
    return icon;
}

void prepareProcess() {
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication::setLibraryPaths({QLibraryInfo::path(QLibraryInfo::PluginsPath)});
}

void removeStaleTemporaries() {
    namespace settings = platform::save_settings;
    QStringList folders = {QFileInfo(settings::configFilePath()).path(),
                           settings::picturesFolder()};
    const QString automatic_folder = settings::readKey(settings::kPathKey);
    if (settings::isAutomaticMethod(settings::readKey(settings::kMethodKey)) &&
        !automatic_folder.isEmpty() && !folders.contains(automatic_folder))
        folders << automatic_folder;
    for (const QString& folder : folders) platform::removeStaleTemporaries(folder);
}

void prepareApplication(QApplication& app) {
    QApplication::setStyle(new platform::QuickPictureStyle);  // the application owns it
    // Used for nothing the user sees: untitled message boxes get the product's name from the
    // dialog seam (a display name would be added to every window's title).
    QApplication::setApplicationName(QStringLiteral("qinghe"));
    // The installed desktop entry's name: Wayland compositors take it as the app id and find the
    // entry's icon by it; on X11 the entry finds the windows by their WM_CLASS, "qinghe".
    QGuiApplication::setDesktopFileName(QStringLiteral("org.qinghe.QingHe"));
    installQtChineseTexts();
    // Every window without an icon of its own shows it, the main window between the blinks of
    // the recording indicator included.
    app.setWindowIcon(programIcon());
}

}  // namespace program
