// 画板1 of the player: shows the rebuilt screen at its natural size with the recorded mouse
// pointer drawn over it. Every frame replaces the previous picture and pointer whole.
#pragma once

#include <QImage>
#include <QWidget>

namespace player {

class FrameView : public QWidget {
    Q_OBJECT
  public:
    explicit FrameView(QWidget* parent = nullptr);

    void showFrame(const QImage& frame, int cursor_x, int cursor_y);
    const QImage& frame() const { return frame_; }
    QPoint cursorPosition() const { return cursor_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage frame_;
    QImage cursor_picture_;
    QPoint cursor_;
};

}  // namespace player
