/*
 * Runs the editor's adjustment dialog. Each page previews one change on the after preview, while
 * the before preview keeps the editor's picture. Slider moves recompute the after preview from the
 * before preview's bytes. Flips and turns change the after preview step by step and record only
 * their net effect in state_. On OK, the page on view is applied to the editor's canvas between an
 * undo and a redo snapshot.
 */
#include "imageproc/adjust_dialog.h"

#include <QLabel>
#include <QSlider>
#include <QTabWidget>
#include <algorithm>
#include <cmath>

#include "imageproc/busy_pointer.h"
#include "imageproc/colour_routines.h"
#include "imageproc/image_editor_window.h"
#include "imageproc/panel_routines.h"
#include "platform/canvas.h"

namespace imageproc {

QString adjustPageTitle(int page) {
    static const char* const kTitles[kAdjustPageCount] = {
        "图片处理器---饱和度调整", "图片处理器---亮度调整", "图片处理器---对比度调整",
        "图片处理器---翻转",       "图片处理器---旋转",     "图片处理器---红色调整",
        "图片处理器---绿色调整",   "图片处理器---蓝色调整",
    };
    // Any other page number gives an empty title.
    return page >= 0 && page < kAdjustPageCount ? QString::fromUtf8(kTitles[page]) : QString();
}

int angleAfterLeftTurn(int preview_angle) {
    const int angle = preview_angle - 90;
    // The angle stays within -270..270 in steps of 90. From -270 a further left turn gives 0, and
    // a right turn from 270 does the same in the next function.
    return angle < -270 ? 0 : angle;
}

int angleAfterRightTurn(int preview_angle) {
    const int angle = preview_angle + 90;
    return angle > 270 ? 0 : angle;
}

AdjustDialog::AdjustDialog(ImageEditorWindow& editor, int requested_page)
    : QDialog(&editor), editor_(editor) {
    setObjectName(QStringLiteral("AdjustDialog"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    createControls();
    OnAdjustDialogCreated(requested_page);
}

AdjustDialog::~AdjustDialog() = default;

void AdjustDialog::OnAdjustDialogCreated(int requested_page) {
    // Qt's geometry is the client area: it is 320 pixels high.
    setFixedSize(kAdjustClientWidth_px, kAdjustClientHeight_px);
    const BusyPointer busy;
    state_ = AdjustDialogState{};
    // An out-of-range page falls back to page 0.
    const int page = requested_page >= 0 && requested_page < kAdjustPageCount ? requested_page : 0;
    pages_->setCurrentIndex(page);
    setWindowTitle(adjustPageTitle(page));
    if (page == kRotatePage) {
        // Both previews keep their square and show the whole picture squeezed into it.
        const QImage picture = editor_.canvas().image();
        before_preview_->setBackgroundPicture(picture);
        after_preview_->setBackgroundPicture(picture);
    } else {
        SetUpPreviews();
    }
}

void AdjustDialog::SetUpPreviews() {
    const platform::Canvas& canvas = editor_.canvas();
    const double w = canvas.width();
    const double h = canvas.height();
    int width_px = before_preview_->width();
    int height_px = before_preview_->height();
    // Fits the picture's shape into the preview: a 400 x 200 picture in a 160 x 160 preview gives
    // 160 x 80. A 0 x 0 canvas takes neither branch and keeps the full preview size. A zero width
    // gives width 0, which is raised to 1 below.
    if (w > h) {
        height_px = static_cast<int>(std::trunc(h / w * height_px));
    } else if (h > 0) {
        width_px = static_cast<int>(std::trunc(w / h * width_px));
    }
    // A very long picture keeps a preview one pixel thick rather than none.
    width_px = std::max(width_px, 1);
    height_px = std::max(height_px, 1);
    // Centres the preview in its box: with a 160-wide box and a width of 80, the left edge is 40.
    const int left = static_cast<int>(std::trunc(before_box_->width() / 2.0 - width_px / 2.0));
    const int top = static_cast<int>(std::trunc(before_box_->height() / 2.0 - height_px / 2.0));
    before_preview_->place(left, top, width_px, height_px);
    after_preview_->place(left, top, width_px, height_px);
    const QImage picture = canvas.image();
    before_preview_->setBackgroundPicture(picture);
    after_preview_->setBackgroundPicture(picture);
}

void AdjustDialog::OnHorizontalFlipClick() {
    mirrorLeftToRight(*after_preview_);
    // Toggles between 0 and 1, so two clicks cancel out, just as the preview mirrored twice is
    // back as it was.
    state_.HorizontalFlipOn = (state_.HorizontalFlipOn & 1) ^ 1;
}

void AdjustDialog::OnVerticalFlipClick() {
    mirrorTopToBottom(*after_preview_);
    state_.VerticalFlipOn = (state_.VerticalFlipOn & 1) ^ 1;
}

void AdjustDialog::OnRotateLeftClick() {
    RotateLeft90(*after_preview_);
    // The preview turns at once, while PreviewAngle keeps the sum so that OK applies a single
    // turn.
    state_.PreviewAngle = angleAfterLeftTurn(state_.PreviewAngle);
}

void AdjustDialog::OnRotateRightClick() {
    RotateRight90(*after_preview_);
    state_.PreviewAngle = angleAfterRightTurn(state_.PreviewAngle);
}

void AdjustDialog::OnSaturationSliderChanged() {
    onSliderChanged(kSaturationPage);
}
void AdjustDialog::OnBrightnessSliderChanged() {
    onSliderChanged(kBrightnessPage);
}
void AdjustDialog::OnContrastSliderChanged() {
    onSliderChanged(kContrastPage);
}
void AdjustDialog::OnRedSliderChanged() {
    onSliderChanged(kRedPage);
}
void AdjustDialog::OnGreenSliderChanged() {
    onSliderChanged(kGreenPage);
}
void AdjustDialog::OnBlueSliderChanged() {
    onSliderChanged(kBluePage);
}

void AdjustDialog::onSliderChanged(int page) {
    const int position = sliders_[page]->value();
    // The slider's value 100 reads as 0, so position 130 shows 30.
    slider_labels_[page]->setText(QString::number(position - 100.0));
    // The source is the untouched before preview, so each move recomputes from the original
    // instead of stacking on the last result.
    const platform::Bytes source = before_preview_->bmpSnapshot();
    runColourRoutine(page, source, *after_preview_);
}

void AdjustDialog::runColourRoutine(int page, platform::ByteView source, platform::Canvas& target) {
    const int position = sliders_[page]->value();
    switch (page) {
        case kSaturationPage:
            AdjustSaturation(source, target, position);
            return;
        case kBrightnessPage:
            AdjustBrightness(source, target, position);
            return;
        case kContrastPage:
            AdjustContrast(source, target, position);
            return;
        case kRedPage:
            AdjustChannel(source, target, position, kRedChannelPosition);
            return;
        case kGreenPage:
            AdjustChannel(source, target, position, kGreenChannelPosition);
            return;
        case kBluePage:
            AdjustChannel(source, target, position, kBlueChannelPosition);
            return;
        // Flip and rotate pages have no colour routine and change nothing here.
        default:
            return;
    }
}

void AdjustDialog::OnAdjustOkClick() {
    {
        const BusyPointer busy;
        platform::Canvas& canvas = editor_.canvas();
        UndoState& undo = editor_.undoState();
        // Taken before any change. Colour pages read it back as their source, so the canvas is
        // rewritten from its own earlier bytes.
        undo.UndoImage = canvas.bmpSnapshot();
        // Only the page on view counts, whichever page the dialog opened on.
        const int page = pages_->currentIndex();
        // Cleared here and set again only by a quarter turn in applyTurn, so the size fields count
        // only when the canvas's shape changed.
        undo.SizeChanged = 0;
        if (page == kFlipPage) {
            ApplyFlips();
        } else if (page == kRotatePage) {
            applyTurn();
        } else {
            runColourRoutine(page, undo.UndoImage, canvas);
        }
        // Taken after the change, so redo replays the finished result.
        undo.RedoImage = canvas.bmpSnapshot();
        editor_.markEdited();
    }
    accept();
}

void AdjustDialog::applyTurn() {
    platform::Canvas& canvas = editor_.canvas();
    UndoState& undo = editor_.undoState();
    const int angle = state_.PreviewAngle;
    // A half turn keeps the size, so it returns before the size fields are touched.
    if (angle == 180 || angle == -180) {
        Rotate180(canvas);
        return;
    }
    // -270 and 90 are the same net turn, as are 270 and -90. An angle of 0 leaves both flags false
    // and nothing is done.
    const bool right = angle == 90 || angle == -270;
    const bool left = angle == -90 || angle == 270;
    if (!right && !left) return;
    undo.SizeBeforeWidth = canvas.width();
    undo.SizeBeforeHeight = canvas.height();
    if (right) {
        RotateRight90(canvas);
    } else {
        RotateLeft90(canvas);
    }
    editor_.RecenterCanvas();
    undo.SizeAfterWidth = canvas.width();
    undo.SizeAfterHeight = canvas.height();
    undo.SizeChanged = 1;
}

void AdjustDialog::ApplyFlips() {
    platform::Canvas& canvas = editor_.canvas();
    // Each mirror is applied only when its toggle ended at 1.
    if (state_.VerticalFlipOn != 0) mirrorTopToBottom(canvas);
    if (state_.HorizontalFlipOn != 0) mirrorLeftToRight(canvas);
}

void AdjustDialog::OnAdjustCancelClick() {
    reject();
}

}  // namespace imageproc
