#include "recording/recording_busy_note.h"

#include <QLabel>
#include <QPalette>

namespace recording {

RecordingBusyNote::RecordingBusyNote()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("RecordingBusyNote"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_QuitOnClose, false);
    setGeometry(50, 50, 209, 68);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, Qt::white);
    setPalette(black);
    setAutoFillBackground(true);
    // The skin's style sheet colours every label of the application; a sheet of the note's own
    // comes before it, so the note stays white on black under any skin.
    setStyleSheet(QStringLiteral("#RecordingBusyNote { background-color: black; }"
                                 " QLabel { color: white; background: transparent; }"));

    label_ = new QLabel(kBusyNoteText, this);
    label_->setObjectName(QStringLiteral("标签1"));
    label_->setGeometry(35, 27, 139, 14);
    QFont small = label_->font();
    small.setPixelSize(12);
    label_->setFont(small);
}

}  // namespace recording
