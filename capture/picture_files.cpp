#include "capture/picture_files.h"

#include "platform/dialogs.h"
#include "platform/image_converter.h"
#include "platform/paths.h"

namespace capture {

QString temporaryBmpPath() {
    const QString folder = platform::temporaryFolder();
    return folder.isEmpty() ? QString() : folder + kTemporaryBmpName;
}

namespace {
bool writeBytes(const QString& path, const platform::Bytes& bytes) {
    return !path.isEmpty() &&
           platform::writeFileAtomically(path, reinterpret_cast<const char*>(bytes.data()),
                                         static_cast<qsizetype>(bytes.size()));
}
}  // namespace

WriteResult writeBmpFile(const platform::Bytes& snapshot, const QString& target) {
    return writeBytes(target, snapshot) ? WriteResult::Written : WriteResult::TargetFailed;
}

WriteResult writeTemporaryBmp(const platform::Bytes& snapshot) {
    return writeBytes(temporaryBmpPath(), snapshot) ? WriteResult::Written
                                                    : WriteResult::TemporaryFileFailed;
}

WriteResult convertTemporaryBmp(const QString& target, PictureFormat format) {
    const auto converted = convertedFormat(format);
    const QString source = temporaryBmpPath();
    if (!converted || source.isEmpty() || target.isEmpty()) return WriteResult::TargetFailed;
    return platform::convertBmpFile(source, target, *converted) ? WriteResult::Written
                                                                : WriteResult::TargetFailed;
}

void tellPictureNotSaved(QWidget* owner, const QString& reason) {
    platform::messageBox(QStringLiteral("图片没有保存：") + reason, platform::kMbIconStop, {},
                         owner);
}

QString cannotWriteReason(const QString& file_name) {
    return QStringLiteral("无法写入文件“%1”。").arg(file_name);
}

QString unknownExtensionReason(const QString& file_name) {
    return QStringLiteral(
               "“%1”的扩展名不是 bmp、jpg、tiff、png、ppm、pgm、pbm、pcx、pics、sgi 之一。")
        .arg(file_name);
}

}  // namespace capture
