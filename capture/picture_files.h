// Writing a picture (a canvas's BMP snapshot) to a file in one of the ten formats: BMP as it
// stands, the others converted from the temporary file "temp.bmp" in the user's private
// temporary folder. Shared by saving as and by the automatic save.
#pragma once

#include <QString>

#include "capture/picture_formats.h"
#include "platform/bytes.h"

class QWidget;

namespace capture {

inline const QString kTemporaryBmpName = QStringLiteral("temp.bmp");

// The private temporary folder + "temp.bmp"; empty when there is no such folder.
QString temporaryBmpPath();

enum class WriteResult {
    Written,
    TemporaryFileFailed,  // temp.bmp could not be written
    TargetFailed,         // the target could not be written or the conversion failed
};

// Writes snapshot to target as a BMP file, unchanged; the temporary file is not touched.
WriteResult writeBmpFile(const platform::Bytes& snapshot, const QString& target);
// Writes snapshot to the temporary file (replacing it).
WriteResult writeTemporaryBmp(const platform::Bytes& snapshot);
// Converts the temporary file into target in the given format (not BMP).
WriteResult convertTemporaryBmp(const QString& target, PictureFormat format);

// Tells the user that a picture was not saved, with the reason (stop icon, OK).
void tellPictureNotSaved(QWidget* owner, const QString& reason);
// The reasons, as the user reads them.
QString cannotWriteReason(const QString& file_name);
QString unknownExtensionReason(const QString& file_name);

}  // namespace capture
