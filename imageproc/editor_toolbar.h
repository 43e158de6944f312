// The editor's toolbar 工具条1: sixteen positions counted from 0 with the separators, each
// click reported with its position. Position 11 (饱和度) is a drop-down button whose arrow
// is reported on its own.
#pragma once

#include <QToolButton>
#include <array>
#include <functional>

class QAction;
class QMenu;
class QToolBar;
class QWidget;

namespace imageproc {

enum EditorToolbarPosition : int {
    kOpenButton = 0,
    kSaveAsButton = 1,
    kUndoButton = 3,
    kRedoButton = 4,
    kResizeButton = 6,
    kRotateButton = 7,
    kFlipButton = 8,
    kNegativeButton = 10,
    kSaturationButton = 11,
    kBrightnessButton = 12,
    kContrastButton = 13,
    kExitButton = 15,
};
inline constexpr int kEditorToolbarPositions = 16;

// A tool button with a menu arrow whose press is handed to a handler instead of opening the
// menu at once: the handler decides whether the menu shows.
class DropDownToolButton : public QToolButton {
    Q_OBJECT
  public:
    using QToolButton::QToolButton;
    // The area of the arrow, in the button's coordinates.
    QRect arrowRect() const;

  signals:
    void arrowPressed();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
};

struct EditorToolbar {
    QToolBar* bar = nullptr;
    std::array<QAction*, kEditorToolbarPositions> positions{};  // separators included
    DropDownToolButton* saturation_button = nullptr;
    QMenu* colour_menu = nullptr;  // 基色调整: 红色调整, 绿色调整, 蓝色调整
    QAction* red_item = nullptr;
    QAction* green_item = nullptr;
    QAction* blue_item = nullptr;
};

// Builds the toolbar as its form gives it (撤消 and 重做 disabled), reporting clicks to
// on_click with the position and arrow presses of 饱和度 to on_arrow.
EditorToolbar buildEditorToolbar(QWidget* parent, std::function<void(int)> on_click,
                                 std::function<void()> on_arrow);

}  // namespace imageproc
