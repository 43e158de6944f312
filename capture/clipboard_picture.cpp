#include "capture/clipboard_picture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

namespace capture {

void putPictureOnClipboard(const QImage& picture) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr || picture.isNull()) return;
    // Image data rather than encoded bytes: a capture costs no PNG encoding unless somebody
    // pastes it, and the platform offers every picture type it can write.
    auto* data = new QMimeData;
    data->setImageData(picture.convertToFormat(QImage::Format_RGB32));
    clipboard->setMimeData(data, QClipboard::Clipboard);
}

}  // namespace capture
