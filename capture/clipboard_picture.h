// Puts a picture on the desktop's clipboard, at its own size and pixels. Other programs can
// paste it as PNG or BMP (and the other picture types Qt writes), converted when they ask; it
// stays pasteable until something else is copied or the program ends.
#pragma once

class QImage;

namespace capture {

void putPictureOnClipboard(const QImage& picture);

}  // namespace capture
