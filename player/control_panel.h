// 图片框1 (the floating ControlPanel) and 状态条1 (the status strip laid over its bottom).
// These classes hold the controls and their pictures; PlayerWindow wires the handlers.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QWidget>
#include <array>

namespace player {

class ControlPanel : public QWidget {
    Q_OBJECT
  public:
    explicit ControlPanel(QWidget* parent = nullptr);

    QLabel* background = nullptr;            // 标签7
    QLabel* title_strip = nullptr;           // 标签6: dragging it moves the panel
    QLabel* title_end = nullptr;             // 标签3
    QToolButton* close_button = nullptr;     // 图形按钮1
    QLabel* file_name = nullptr;             // 标签1
    QToolButton* pause_button = nullptr;     // 暂停超级按钮
    QToolButton* play_button = nullptr;      // 播放超级按钮
    QToolButton* fast_button = nullptr;      // 快放超级按钮
    QToolButton* previous_button = nullptr;  // 前一帧超级按钮
    QToolButton* next_button = nullptr;      // 后一帧超级按钮
    QLabel* frame_label = nullptr;           // 标签2
    QLineEdit* frame_edit = nullptr;         // 当前帧编辑框
    QPushButton* go_button = nullptr;        // 定位按钮
    QSlider* slider = nullptr;               // 滑块条1
};

class StatusStrip : public QWidget {
    Q_OBJECT
  public:
    explicit StatusStrip(QWidget* parent = nullptr);
    void setPartText(int part, const QString& text);
    QString partText(int part) const;

  private:
    std::array<QLabel*, 3> parts_{};
};

}  // namespace player
