// ImageEditorWindow, the image processor's main window: a toolbar over a viewport that shows
// the canvas 画板1 centred, with two scroll bars. The canvas is the picture: no other copy of
// it exists. The editor starts with a copy of the main window's picture (or none), opens BMP,
// JPEG and GIF files, saves through the main window's save dialog, applies the negative,
// opens the adjust and resize dialogs, and undoes or redoes the last edit.
#pragma once

#include <QDialog>

#include "imageproc/editor_toolbar.h"
#include "imageproc/undo_state.h"

class QFrame;

namespace capture {
class ViewScrollBar;
}
namespace platform {
class Canvas;
}

namespace imageproc {

inline const QString kEditorTitle = QStringLiteral("青禾影匠---图片处理器");
inline const QString kNoPictureMessage = QStringLiteral("没有需要处理的图片,请先打开一幅图片！");
inline const QString kOpenDialogTitle = QStringLiteral("保存抓屏图片");
inline const QString kOpenDialogFileName = QStringLiteral("未命名");
inline const QString kOpenDialogFilter =
    QStringLiteral("图象文件(*.bmp,*.jpg,*.gif)|*.bmp;*.jpg;*.gif");
inline constexpr int kViewportTop_px = 38;
inline constexpr int kScrollBarThickness_px = 16;

class ImageEditorWindow : public QDialog {
    Q_OBJECT
  public:
    // Created from its form; OnEditorCreated copies main_canvas's picture when it has one.
    // main_window is the owner; main_canvas is read here once and never written.
    ImageEditorWindow(QWidget* main_window, const platform::Canvas& main_canvas);
    ~ImageEditorWindow() override;

    // Handlers of the window's events.
    void OnEditorCreated(const platform::Canvas& main_canvas);
    void OnEditorSizeChanged();
    void OnEditorVScroll();
    void OnEditorHScroll();
    void OnEditorToolbarClick(int position);
    void OnEditorToolbarDropDown();
    void OnRedMenuClick();
    void OnGreenMenuClick();
    void OnBlueMenuClick();

    // No picture (width <= 2 and height <= 2): says so and returns true.
    bool IsCanvasEmpty();
    // Centres the canvas in the viewport and sets both scroll bars from the sizes.
    void RecenterCanvas();

    // What the dialogs work on: the canvas, the undo record, and the end of an edit
    // (撤消 enabled, 重做 disabled).
    platform::Canvas& canvas() const { return *canvas_; }
    UndoState& undoState() { return undo_; }
    void markEdited();

    QFrame* viewport() const { return viewport_; }                    // 图片框1
    capture::ViewScrollBar* horizontalBar() const { return h_bar_; }  // 横向滚动条1
    capture::ViewScrollBar* verticalBar() const { return v_bar_; }    // 纵向滚动条1
    const EditorToolbar& toolbar() const { return toolbar_; }         // 工具条1
    QAction* toolbarPosition(int position) const { return toolbar_.positions.at(position); }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void createControls();
    void openPicture();
    void saveAs();
    void applyNegative();
    void undo();
    void redo();
    // Draws a stored picture at (0, 0) on a canvas of the picture's size.
    void restorePicture(const platform::Bytes& encoded);
    void loadAdjustDialog(int page);
    void loadResizeDialog();

    EditorToolbar toolbar_;
    QFrame* viewport_ = nullptr;
    platform::Canvas* canvas_ = nullptr;
    capture::ViewScrollBar* h_bar_ = nullptr;
    capture::ViewScrollBar* v_bar_ = nullptr;
    UndoState undo_;
};

// trunc(view / 2 - canvas / 2): the canvas's left (or top) that centres it in the view.
int centredOffset(int view_px, int canvas_px);

}  // namespace imageproc
