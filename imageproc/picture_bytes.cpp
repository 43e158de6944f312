#include "imageproc/picture_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <cerrno>

#include "imageproc/picture_streams.h"
#include "platform/canvas.h"
#include "platform/unique_fd.h"

namespace imageproc {

namespace {

// Qt refuses to decode a picture larger than its default allocation limit (128 MB, a
// 5800 x 5800 photo); a BMP of the largest file read holds 171 million pixels, 683 MB as
// 32-bit pixels. JPEG and GIF pictures may be as large as that.
constexpr int kDecodeLimit_MB = 1024;

QImage decode(platform::ByteView bytes) {
    // A BMP goes to the BMP reader alone: one that it refuses is not read as anything else.
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
        return platform::imageFromBmp(bytes);
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(kMaxPictureFileBytes)) return {};
    // Cut short, Qt would still give a whole-sized picture, the rest of it made up.
    if (looksLikeJpeg(bytes) && !jpegReachesItsEnd(bytes)) return {};
    if (looksLikeGif(bytes) && !gifReachesItsEnd(bytes)) return {};
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kDecodeLimit_MB);
    const QImage decoded = reader.read();
    return decoded.isNull() ? decoded : decoded.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

QImage pictureFromBytes(platform::ByteView bytes) {
    QImage picture = decode(bytes);
    if (picture.isNull() || !platform::canHoldPicture(picture.size())) return {};
    return picture;
}

std::optional<platform::Bytes> readPictureFile(const QString& path) {
    // Never waiting on the open (a named pipe would hold the program for good), and only a
    // regular file is read.
    const platform::UniqueFd fd(::open(QFile::encodeName(path).constData(),
                                       O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (!fd.valid() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    if (status.st_size > kMaxPictureFileBytes) return std::nullopt;
    platform::Bytes bytes(static_cast<std::size_t>(status.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;  // an error, or the file shrank meanwhile
        done += static_cast<std::size_t>(n);
    }
    return bytes;
}

}  // namespace imageproc
