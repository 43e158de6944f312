// Writing a picture (a canvas's BMP snapshot) to a file in one of the ten formats: BMP as it
// stands, the others converted by the image converter. Every converted save also leaves the
// picture's BMP in "temp.bmp" in the user's private temporary folder, as the program always
// has; the conversion itself works from the bytes in memory. Shared by saving as and by the
// automatic save. Every write is checked to the end: a picture reported as saved is whole.
#pragma once

#include <QString>
#include <optional>

#include "capture/picture_formats.h"
#include "platform/bytes.h"

class QWidget;

namespace capture {

inline const QString kTemporaryBmpName = QStringLiteral("temp.bmp");

// Buffers every save on the GUI thread reuses, so that a save after a save touches no fresh
// pages: the canvas's snapshot and the converter's output.
struct SaveBuffers {
    platform::Bytes snapshot;
    platform::Bytes encoded;
};
SaveBuffers& saveBuffers();

// The private temporary folder + "temp.bmp"; empty when there is no such folder.
QString temporaryBmpPath();

// The results below: 0 when the file is in place, otherwise an errno value, or
// kNotConverted when the converter could not make the format.
inline constexpr int kNotConverted = -1;

// Writes snapshot to target as a BMP file, unchanged, replacing what has that name.
int writeBmpFile(platform::ByteView snapshot, const QString& target);
// Writes snapshot to "temp.bmp" (replacing it), in the private folder as it is checked now.
int writeTemporaryBmp(platform::ByteView snapshot);

// The file bytes of snapshot in format: the snapshot itself for BMP, else the converter's
// output in scratch (whose memory is reused from save to save). nullopt when the converter
// fails.
std::optional<platform::ByteView> pictureFileBytes(platform::ByteView snapshot,
                                                   PictureFormat format, platform::Bytes& scratch);

// Writes a picture's file bytes to target. With replace_existing false, a name that exists in
// any form (a file, a link, anything) is neither followed nor replaced: the result is EEXIST.
int writePictureFile(platform::ByteView file_bytes, const QString& target,
                     bool replace_existing = true);

// Tells the user that a picture was not saved, with the reason (stop icon, OK).
void tellPictureNotSaved(QWidget* owner, const QString& reason);
// The reasons, as the user reads them; error is a result from above.
QString cannotWriteReason(const QString& file_name, int error);
QString unknownExtensionReason(const QString& file_name);

}  // namespace capture
