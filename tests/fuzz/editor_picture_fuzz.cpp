// libFuzzer target for opening a picture in the image editor: whatever the bytes, decoding
// ends in no picture or in a whole one that a canvas can hold, never in a read or write out of
// bounds. A picture that opens survives the editor's undo round trip (its BMP snapshot
// decodes to the same pixels), and the same bytes always give the same picture: a decoder
// that left pixels as the memory happened to be would differ between two decodings.
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "imageproc/picture_bytes.h"
#include "platform/canvas.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const platform::ByteView bytes(data, size);
    const QImage picture = imageproc::pictureFromBytes(bytes);
    if (picture.isNull()) return 0;
    if (!platform::canHoldPicture(picture.size()) || picture.format() != QImage::Format_RGB32)
        std::abort();
    if (imageproc::pictureFromBytes(bytes) != picture) std::abort();
    if (platform::imageFromBmp(platform::snapshotFromImage(picture)) != picture) std::abort();
    return 0;
}
