// Pictures as bytes: the editor keeps its undo pictures as encoded files (a BMP snapshot, or
// the bytes of an opened BMP, JPEG or GIF file) and decodes them when it draws them.
#pragma once

#include <QImage>
#include <QString>
#include <optional>

#include "platform/bytes.h"

namespace imageproc {

// The picture the bytes encode (RGB32), or a null image when they are no picture Qt can read,
// a picture that cannot be decoded whole (a BMP shorter than its header says), or one that
// a canvas cannot hold (larger than a widget's largest size, or a JPEG or GIF larger than
// the largest BMP file read holds). A
// 24-bit BMP snapshot takes the fast path.
QImage pictureFromBytes(platform::ByteView bytes);

// Picture files larger than this are not read (no picture the editor can hold is that large).
inline constexpr qint64 kMaxPictureFileBytes = 512ll * 1024 * 1024;

// The whole file, or nullopt when it cannot be read, is no regular file (a named pipe, a
// device, a folder) or is larger than kMaxPictureFileBytes. Opening never waits.
std::optional<platform::Bytes> readPictureFile(const QString& path);

}  // namespace imageproc
