#include "imageproc/picture_bytes.h"

#include <QFile>

#include "imageproc/picture_streams.h"
#include "platform/canvas.h"

namespace imageproc {

namespace {

QImage decode(platform::ByteView bytes) {
    // A BMP goes to the BMP reader alone: one that it refuses is not read as anything else.
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
        return platform::imageFromBmp(bytes);
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(kMaxPictureFileBytes)) return {};
    // Cut short, Qt would still give a whole-sized picture, the rest of it made up.
    if (looksLikeJpeg(bytes) && !jpegReachesItsEnd(bytes)) return {};
    if (looksLikeGif(bytes) && !gifReachesItsEnd(bytes)) return {};
    QImage decoded;
    decoded.loadFromData(bytes.data(), static_cast<int>(bytes.size()));
    return decoded.isNull() ? decoded : decoded.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

QImage pictureFromBytes(platform::ByteView bytes) {
    QImage picture = decode(bytes);
    if (picture.isNull() || !platform::canHoldPicture(picture.size())) return {};
    return picture;
}

std::optional<platform::Bytes> readPictureFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const qint64 size = file.size();
    if (size < 0 || size > kMaxPictureFileBytes) return std::nullopt;
    platform::Bytes bytes(static_cast<std::size_t>(size));
    if (size > 0 && file.read(reinterpret_cast<char*>(bytes.data()), size) != size)
        return std::nullopt;
    return bytes;
}

}  // namespace imageproc
