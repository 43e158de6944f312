#include "capture/auto_save.h"

#include <fcntl.h>

#include <QDateTime>
#include <QFile>
#include <QWidget>
#include <cerrno>

#include "capture/picture_files.h"
#include "platform/canvas.h"
#include "platform/date_time_text.h"
#include "platform/desktop_notifications.h"
#include "platform/safe_write.h"
#include "platform/save_settings.h"
#include "platform/unique_fd.h"

namespace capture {

namespace {

namespace settings = platform::save_settings;

void showNormally(QWidget* main_window) {
    if (!main_window) return;
    main_window->setWindowState(
        main_window->windowState() &
        ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

// The user did not ask for this save just now, so the message says where it comes from.
QString autoSaveReason(const QString& file_name, int error) {
    return QStringLiteral("自动保存时") + cannotWriteReason(file_name, error);
}

}  // namespace

FreeNameWrite writeUnderFreeName(const QString& folder, const QString& stem,
                                 const QString& extension, platform::ByteView file_bytes) {
    const QString first = folder + stem + extension;
    const platform::UniqueFd dir(
        open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid()) return {first, errno};
    const auto name_for = [&](int suffix) {
        return suffix == 0 ? stem + extension
                           : stem + QLatin1Char('-') + QString::number(suffix) + extension;
    };
    // Bounded, so that a folder where every name is taken cannot hold the program.
    constexpr int kMaxSuffix = 100000;
    const platform::NewFileWrite written =
        platform::writeNewFileAt(dir.get(), name_for, kMaxSuffix, file_bytes);
    return {folder + written.name, written.error};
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
    SaveBuffers& buffers = saveBuffers();
    main_canvas.bmpSnapshotInto(buffers.snapshot);
    const platform::ByteView snapshot(buffers.snapshot);

    if (format == PictureFormat::Jpeg) {
        // A JPEG save leaves the picture's BMP in "temp.bmp", as it always has; the conversion
        // works from the same bytes in memory.
        if (const int error = writeTemporaryBmp(snapshot); error != 0) {
            tellPictureNotSaved(main_window, autoSaveReason(temporaryBmpPath(), error));
            return;
        }
    }
    const QString stem = platform::fileNameTimeText(QDateTime::currentDateTime());
    const auto file_bytes = pictureFileBytes(snapshot, format, buffers.encoded);
    if (!file_bytes) {
        tellPictureNotSaved(main_window, autoSaveReason(folder + stem + extension, kNotConverted));
        return;
    }
    const FreeNameWrite written = writeUnderFreeName(folder, stem, extension, *file_bytes);
    if (written.error != 0) {
        tellPictureNotSaved(main_window, autoSaveReason(written.path, written.error));
        return;
    }
    // The window stays as it was in automatic mode: a notice says where the picture went.
    platform::notifyPictureSaved(written.path);
}

}  // namespace capture
