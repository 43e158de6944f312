#include "imageproc/picture_bytes.h"

#include <QFile>

#include "platform/canvas.h"

namespace imageproc {

QImage pictureFromBytes(platform::ByteView bytes) {
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
        QImage bmp = platform::imageFromBmp(bytes);
        if (!bmp.isNull()) return bmp;
    }
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(kMaxPictureFileBytes)) return {};
    QImage decoded;
    decoded.loadFromData(bytes.data(), static_cast<int>(bytes.size()));
    return decoded.isNull() ? decoded : decoded.convertToFormat(QImage::Format_RGB32);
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
