// ResizeDialog: the editor's picture stretched to a new width and height in pixels. While
// 保持外观比例 is ticked, the box that last got the focus (width or height) drives the other
// one through the width-to-height ratio, which can be edited too. 确 定 resizes the canvas
// as one undoable edit; 取 消 and the close button change nothing.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace imageproc {

class ImageEditorWindow;

inline constexpr int kResizeClientWidth_px = 315;
inline constexpr int kResizeClientHeight_px = 145;
inline const QString kResizeTitle = QStringLiteral("图片处理器---调整大小");

class ResizeDialog : public QDialog {
    Q_OBJECT
  public:
    // Loaded with no owner window; works on editor's canvas.
    explicit ResizeDialog(ImageEditorWindow& editor);
    ~ResizeDialog() override;

    void OnResizeDialogCreated();
    void OnWidthBoxFocus();
    void OnHeightBoxFocus();
    void OnRatioBoxFocus();
    void OnWidthBoxChanged();
    void OnHeightBoxChanged();
    void OnRatioBoxChanged();
    void OnKeepRatioClick();
    void OnResizeOkClick();
    void OnResizeCancelClick();

    float AspectRatio() const { return aspect_ratio_; }
    bool widthBoxDrives() const { return width_box_drives_; }
    bool heightBoxDrives() const { return height_box_drives_; }
    QLineEdit* widthBox() const { return width_box_; }       // 编辑框1
    QLineEdit* heightBox() const { return height_box_; }     // 编辑框2
    QLineEdit* ratioBox() const { return ratio_box_; }       // 编辑框3
    QCheckBox* keepRatioBox() const { return keep_ratio_; }  // 选择框1

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void createControls();
    bool keepsRatio() const;

    ImageEditorWindow& editor_;
    // Width per 1 of height, as computed at the start or typed into the ratio box.
    float aspect_ratio_ = 0.0f;
    bool width_box_drives_ = false;
    bool height_box_drives_ = false;
    QLineEdit* width_box_ = nullptr;
    QLineEdit* height_box_ = nullptr;
    QLineEdit* ratio_box_ = nullptr;
    QCheckBox* keep_ratio_ = nullptr;
};

}  // namespace imageproc
