// RecordingBusyNote: the small black note that tells the user the recording file is being
// finished. Shown without an owner and not modal; it takes no focus and does not keep the
// program running when the main window closes.
#pragma once

#include <QWidget>

class QLabel;

namespace recording {

inline const QString kBusyNoteText = QStringLiteral("录象文件处理中请稍侯...");

class RecordingBusyNote : public QWidget {
    Q_OBJECT
  public:
    RecordingBusyNote();
    QLabel* label() const { return label_; }  // 标签1

  private:
    QLabel* label_ = nullptr;
};

}  // namespace recording
