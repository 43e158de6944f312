// AdjustDialog: one adjustment of the editor's picture tried on a preview and then applied
// (确 定, one undoable edit) or dropped (取 消). Eight pages: saturation, brightness,
// contrast, flips, rotations, and the red, green and blue channels. The after preview 画板2
// stands on the left, the before preview 画板1 on the right; sliders, flips and turns change
// only the after preview until 确 定 applies the page on view to the whole canvas.
#pragma once

#include <QDialog>
#include <array>

#include "imageproc/undo_state.h"

class QLabel;
class QPushButton;
class QSlider;
class QTabWidget;

namespace platform {
class Canvas;
}

namespace imageproc {

class ImageEditorWindow;

inline constexpr int kAdjustClientWidth_px = 375;
inline constexpr int kAdjustClientHeight_px = 320;
inline constexpr int kPreviewSide_px = 160;
inline constexpr int kPreviewBoxSide_px = 164;

// The dialog's title on each page.
QString adjustPageTitle(int page);

// Flip flags and the turn the rotate buttons gave the after preview (degrees, clockwise
// positive: -270 .. 270 in steps of 90).
struct AdjustDialogState {
    int VerticalFlipOn = 0;
    int HorizontalFlipOn = 0;
    int PreviewAngle = 0;
};

// PreviewAngle after a counter-clockwise (-90) or clockwise (+90) click: past -270 or 270 it
// comes back to 0.
int angleAfterLeftTurn(int preview_angle);
int angleAfterRightTurn(int preview_angle);

class AdjustDialog : public QDialog {
    Q_OBJECT
  public:
    // Owned by the editor; opens on requested_page (0..7; anything else opens on page 0).
    AdjustDialog(ImageEditorWindow& editor, int requested_page);
    ~AdjustDialog() override;

    void OnAdjustDialogCreated(int requested_page);
    void OnHorizontalFlipClick();
    void OnVerticalFlipClick();
    void OnRotateLeftClick();
    void OnRotateRightClick();
    void OnAdjustOkClick();
    void OnAdjustCancelClick();
    void OnSaturationSliderChanged();
    void OnBrightnessSliderChanged();
    void OnContrastSliderChanged();
    void OnRedSliderChanged();
    void OnGreenSliderChanged();
    void OnBlueSliderChanged();

    // Fits both previews to the canvas's shape, centred in their boxes, showing its picture.
    void SetUpPreviews();
    // Mirrors the canvas as the flip flags say: top to bottom first, then left to right.
    void ApplyFlips();

    const AdjustDialogState& state() const { return state_; }
    platform::Canvas* beforePreview() const { return before_preview_; }  // 画板1
    platform::Canvas* afterPreview() const { return after_preview_; }    // 画板2
    QTabWidget* pages() const { return pages_; }                         // 选择夹1
    // The slider and label of a page with a slider (0, 1, 2, 5, 6, 7), else nullptr.
    QSlider* slider(int page) const { return sliders_.at(page); }
    QLabel* sliderLabel(int page) const { return slider_labels_.at(page); }

  private:
    void createControls();
    QWidget* createPage(int page);
    void onSliderChanged(int page);
    // Runs the colour routine of a slider page with source onto target.
    void runColourRoutine(int page, platform::ByteView source, platform::Canvas& target);
    void applyTurn();

    ImageEditorWindow& editor_;
    AdjustDialogState state_;
    platform::Canvas* before_preview_ = nullptr;
    platform::Canvas* after_preview_ = nullptr;
    QWidget* before_box_ = nullptr;  // 图片框1
    QWidget* after_box_ = nullptr;   // 图片框2
    QTabWidget* pages_ = nullptr;
    std::array<QSlider*, kAdjustPageCount> sliders_{};
    std::array<QLabel*, kAdjustPageCount> slider_labels_{};
};

}  // namespace imageproc
