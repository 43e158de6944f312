/*
 * Holds the shared steps for saving a picture: choosing its file bytes, converting them when
 * needed into a reused buffer, writing them through the platform's checked write, and turning
 * results into messages for the user. Callers pass the bytes from pictureFileBytes to
 * writePictureFile. They then pass a nonzero result to cannotWriteReason and that text to
 * tellPictureNotSaved.
 */
#include "capture/picture_files.h"

#include "platform/dialogs.h"
#include "platform/image_converter.h"
#include "platform/paths.h"
#include "platform/safe_write.h"
#include "platform/system_error_text.h"

namespace capture {

SaveBuffers& saveBuffers() {
    static SaveBuffers buffers;
    return buffers;
}

QString temporaryBmpPath() {
    const QString folder = platform::temporaryFolder();
    // With no temporary folder the result is empty, not the bare file name.
    return folder.isEmpty() ? QString() : folder + kTemporaryBmpName;
}

int writeBmpFile(platform::ByteView snapshot, const QString& target) {
    // Uses the default replace_existing of true.
    return writePictureFile(snapshot, target);
}

int writeTemporaryBmp(platform::ByteView snapshot) {
    const platform::UniqueFd folder = platform::openTemporaryFolder();
    // A folder that cannot be opened is reported as EACCES.
    if (!folder.valid()) return EACCES;
    // Writes relative to the open folder handle, so the file lands in the folder that was just
    // opened.
    return platform::rewriteScratchFileAt(folder.get(), kTemporaryBmpName, snapshot);
}

std::optional<platform::ByteView> pictureFileBytes(platform::ByteView snapshot,
                                                   PictureFormat format, platform::Bytes& scratch) {
    const auto converted = convertedFormat(format);
    // BMP needs no conversion: the snapshot is returned and scratch is left untouched.
    if (!converted) return snapshot;
    if (!platform::encodeBmpInto(snapshot, *converted, scratch)) return std::nullopt;
    // The view points into scratch and holds only until the next conversion reuses it.
    return platform::ByteView(scratch);
}

int writePictureFile(platform::ByteView file_bytes, const QString& target, bool replace_existing) {
    platform::SafeWriteOptions options;
    options.replace_existing = replace_existing;
    return platform::writeFileSafely(target, file_bytes, options);
}

void tellPictureNotSaved(QWidget* owner, const QString& reason) {
    platform::messageBox(QStringLiteral("图片没有保存：") + reason, platform::kMbIconStop, {},
                         owner);
}

QString cannotWriteReason(const QString& file_name, int error) {
    // The converter's failure code (-1) is checked before 0 and the errno values.
    if (error == kNotConverted)
        return QStringLiteral("无法把图片转换成文件“%1”的格式。").arg(file_name);
    if (error == 0) return QStringLiteral("无法写入文件“%1”。").arg(file_name);
    return QStringLiteral("无法写入文件“%1”（%2）。")
        .arg(file_name, platform::systemErrorText(error));
}

QString unknownExtensionReason(const QString& file_name) {
    return QStringLiteral(
               "“%1”的扩展名不是 bmp、jpg、tiff、png、ppm、pgm、pbm、pcx、pics、sgi 之一。")
        .arg(file_name);
}

}  // namespace capture
