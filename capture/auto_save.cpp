#include "capture/auto_save.h"

#include <QDateTime>
#include <QFileInfo>
#include <QWidget>

#include "capture/picture_files.h"
#include "platform/canvas.h"
#include "platform/date_time_text.h"
#include "platform/save_settings.h"

namespace capture {

namespace {

namespace settings = platform::save_settings;

void showNormally(QWidget* main_window) {
    if (!main_window) return;
    main_window->setWindowState(
        main_window->windowState() &
        ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

bool nameIsTaken(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// The user did not ask for this save just now, so the message says where it comes from.
QString autoSaveReason(const QString& file_name) {
    return QStringLiteral("自动保存时") + cannotWriteReason(file_name);
}

}  // namespace

QString freeFileName(const QString& folder, const QString& stem, const QString& extension) {
    QString candidate = folder + stem + extension;
    for (int suffix = 1; nameIsTaken(candidate); ++suffix)
        candidate = folder + stem + QLatin1Char('-') + QString::number(suffix) + extension;
    return candidate;
}

void AutoSaveCapture(QWidget* main_window, platform::Canvas& main_canvas) {
    if (!settings::isAutomaticMethod(settings::readKey(settings::kMethodKey))) {
        showNormally(main_window);
        return;
    }
    const QString path = settings::readKey(settings::kPathKey);
    const QString mode = settings::readKey(settings::kModeKey);

    QString folder = settings::picturesFolderText();
    PictureFormat format = PictureFormat::Jpeg;  // an empty Path always means JPEG
    if (!path.isEmpty()) {
        // "/" is one byte in UTF-8 and never part of another character, so looking at the last
        // character is looking at the last byte.
        folder = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
        if (settings::isBmpMode(mode)) format = PictureFormat::Bmp;
    }
    const QString extension =
        format == PictureFormat::Bmp ? QStringLiteral(".bmp") : QStringLiteral(".jpg");
    const platform::Bytes snapshot = main_canvas.bmpSnapshot();

    if (format == PictureFormat::Bmp) {
        const QString target =
            freeFileName(folder, platform::dateTimeText(QDateTime::currentDateTime()), extension);
        if (writeBmpFile(snapshot, target) != WriteResult::Written)
            tellPictureNotSaved(main_window, autoSaveReason(target));
        return;
    }
    if (writeTemporaryBmp(snapshot) != WriteResult::Written) {
        tellPictureNotSaved(main_window, autoSaveReason(temporaryBmpPath()));
        return;
    }
    const QString target =
        freeFileName(folder, platform::dateTimeText(QDateTime::currentDateTime()), extension);
    if (convertTemporaryBmp(target, format) != WriteResult::Written)
        tellPictureNotSaved(main_window, autoSaveReason(target));
}

}  // namespace capture
