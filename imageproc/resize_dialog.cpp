/*
 * Builds the resize dialog over the editor and keeps its width, height and ratio boxes in step
 * while 保持外观比例 is checked. The box that last took the focus drives: typed width recomputes height,
 * typed height recomputes width, and a typed ratio replaces aspect_ratio_ and recomputes height.
 * OK checks the size, records both pictures and both sizes in the editor's undo state, scales the
 * canvas to the new size and recentres it.
 */
#include "imageproc/resize_dialog.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "imageproc/busy_pointer.h"
#include "imageproc/image_editor_window.h"
#include "imageproc/resize_rules.h"
#include "platform/canvas.h"
#include "platform/dialogs.h"

namespace imageproc {

namespace rules = resize_rules;

namespace {

// Gives a widget its form name and geometry and hands it back, so creating and placing fit in one
// expression.
template <typename Widget>
Widget* named(Widget* widget, const char* name, const QRect& geometry) {
    widget->setObjectName(QString::fromUtf8(name));
    widget->setGeometry(geometry);
    return widget;
}

// Every box starts at "0" on a white base; OnResizeDialogCreated then fills the width, height and
// ratio.
QLineEdit* box(QWidget* parent, const char* name, const QRect& geometry) {
    auto* edit = named(new QLineEdit(QStringLiteral("0"), parent), name, geometry);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, Qt::white);
    edit->setPalette(palette);
    return edit;
}

void label(QWidget* parent, const char* name, const QRect& geometry, const char* text) {
    named(new QLabel(QString::fromUtf8(text), parent), name, geometry);
}

}  // namespace

// The dialog has no Qt parent and holds the editor by reference, so it must not outlive the
// editor; the controls exist before OnResizeDialogCreated fills them.
ResizeDialog::ResizeDialog(ImageEditorWindow& editor) : QDialog(nullptr), editor_(editor) {
    setObjectName(QStringLiteral("ResizeDialog"));
    setWindowTitle(kResizeTitle);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    createControls();
    OnResizeDialogCreated();
}

ResizeDialog::~ResizeDialog() = default;

void ResizeDialog::createControls() {
    auto* group =
        named(new QGroupBox(QStringLiteral("新尺寸"), this), "分组框1", QRect(9, 8, 231, 120));
    label(group, "标签1", QRect(96, 26, 24, 16), "宽度");
    width_box_ = box(group, "编辑框1", QRect(128, 26, 47, 16));
    label(group, "标签3", QRect(183, 26, 24, 16), "像素");
    label(group, "标签2", QRect(96, 56, 24, 16), "高度");
    height_box_ = box(group, "编辑框2", QRect(128, 55, 47, 16));
    label(group, "标签4", QRect(183, 56, 24, 16), "像素");
    keep_ratio_ = named(new QCheckBox(QStringLiteral("保持外观比例"), group), "选择框1",
                        QRect(28, 83, 96, 24));
    // Checked from the start, so width and height follow each other until the box is cleared.
    keep_ratio_->setChecked(true);
    ratio_box_ = box(group, "编辑框3", QRect(128, 86, 47, 16));
    label(group, "标签5", QRect(183, 83, 24, 24), "比 1");
    auto* ok =
        named(new QPushButton(QStringLiteral("确 定"), this), "按钮1", QRect(248, 62, 56, 24));
    auto* cancel =
        named(new QPushButton(QStringLiteral("取 消"), this), "按钮2", QRect(248, 96, 56, 24));

    // The filter passes each box's focus-in to that box's focus handler, which sets the driving
    // flags.
    for (QLineEdit* edit : {width_box_, height_box_, ratio_box_}) edit->installEventFilter(this);
    // Only the user's typing counts as a change: the program's own writes into a box run no
    // handler, so a box the handlers rewrite never writes back.
    connect(width_box_, &QLineEdit::textEdited, this, &ResizeDialog::OnWidthBoxChanged);
    connect(height_box_, &QLineEdit::textEdited, this, &ResizeDialog::OnHeightBoxChanged);
    connect(ratio_box_, &QLineEdit::textEdited, this, &ResizeDialog::OnRatioBoxChanged);
    connect(keep_ratio_, &QCheckBox::toggled, this, &ResizeDialog::OnKeepRatioClick);
    connect(ok, &QPushButton::clicked, this, &ResizeDialog::OnResizeOkClick);
    connect(cancel, &QPushButton::clicked, this, &ResizeDialog::OnResizeCancelClick);
}

void ResizeDialog::OnResizeDialogCreated() {
    // Qt's geometry is the client area: it is 145 pixels high.
    setFixedSize(kResizeClientWidth_px, kResizeClientHeight_px);
    const platform::Canvas& canvas = editor_.canvas();
    width_box_->setText(rules::wholeNumberText(canvas.width()));
    height_box_->setText(rules::wholeNumberText(canvas.height()));
    // The ratio comes from the boxes' text rather than the canvas numbers, so it starts from the
    // same values the user sees.
    aspect_ratio_ = rules::aspectRatio(rules::textToNumber(width_box_->text()),
                                       rules::textToNumber(height_box_->text()));
    ratio_box_->setText(rules::ratioText(aspect_ratio_));
    width_box_->setFocus();
    OnWidthBoxFocus();  // a hidden dialog gets the focus event only once it is shown
}

bool ResizeDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == width_box_) OnWidthBoxFocus();
        if (watched == height_box_) OnHeightBoxFocus();
        if (watched == ratio_box_) OnRatioBoxFocus();
    }
    return QDialog::eventFilter(watched, event);
}

namespace {
// After the focus event: a mouse click that gave the focus would place the cursor and drop a
// selection made at once.
void selectWholeTextSoon(QLineEdit* edit) {
    edit->selectAll();
    QTimer::singleShot(0, edit, &QLineEdit::selectAll);
}
}  // namespace

void ResizeDialog::OnWidthBoxFocus() {
    // The flags follow the focus; typing in a box whose flag is clear changes no other box.
    width_box_drives_ = true;
    height_box_drives_ = false;
    selectWholeTextSoon(width_box_);
}

void ResizeDialog::OnHeightBoxFocus() {
    width_box_drives_ = false;
    height_box_drives_ = true;
    selectWholeTextSoon(height_box_);
}

void ResizeDialog::OnRatioBoxFocus() {
    height_box_drives_ = false;
    width_box_drives_ = false;
    selectWholeTextSoon(ratio_box_);
}

bool ResizeDialog::keepsRatio() const {
    return keep_ratio_->isChecked();
}

void ResizeDialog::OnWidthBoxChanged() {
    // With 保持外观比例 cleared, or with the width box not driving, the height is left alone.
    if (!keepsRatio() || !width_box_drives_) return;
    // A ratio of 0 (typed, or on the way to "0.5") leaves the height as it is.
    if (const auto height =
            rules::followingHeight(rules::textToNumber(width_box_->text()), aspect_ratio_))
        height_box_->setText(*height);
}

void ResizeDialog::OnHeightBoxChanged() {
    if (!keepsRatio() || !height_box_drives_) return;
    if (const auto width =
            rules::followingWidth(rules::textToNumber(height_box_->text()), aspect_ratio_))
        width_box_->setText(*width);
}

void ResizeDialog::OnRatioBoxChanged() {
    if (!keepsRatio()) return;
    // A typed ratio replaces the stored one at once, so later width or height typing follows the
    // new ratio.
    aspect_ratio_ = rules::ratioFromNumber(rules::textToNumber(ratio_box_->text()));
    // The width stays as typed and only the height is recomputed; the ratio box itself is not
    // rewritten.
    if (const auto height =
            rules::followingHeight(rules::textToNumber(width_box_->text()), aspect_ratio_))
        height_box_->setText(*height);
}

void ResizeDialog::OnKeepRatioClick() {
    // With 保持外观比例 cleared, the ratio box is disabled and all three change handlers return early.
    ratio_box_->setEnabled(keepsRatio());
}

void ResizeDialog::OnResizeOkClick() {
    // Both sides are checked together; on nullopt the message names the limits kMaxSide_px and
    // kMaxPixels.
    const auto size = rules::acceptableSize(rules::textToNumber(width_box_->text()),
                                            rules::textToNumber(height_box_->text()));
    if (!size) {
        platform::dialogs().messageBox(
            this,
            QStringLiteral("新尺寸不可用：宽度和高度须在 1 到 %1 像素之间，"
                           "且总共不超过 %2 像素。")
                .arg(rules::kMaxSide_px)
                .arg(rules::kMaxPixels),
            platform::kMbIconStop, QString());
        // After a refusal the dialog stays open, so the boxes can be corrected.
        return;
    }
    {
        // The busy pointer lasts until this block ends, before the dialog is accepted.
        const BusyPointer busy;
        platform::Canvas& canvas = editor_.canvas();
        UndoState& undo = editor_.undoState();
        // The canvas is hidden while it is resized and redrawn, and shown again only after
        // recentring.
        canvas.hide();
        undo.SizeChanged = 1;
        // The undo picture and old sizes are taken before setPanelSize, while the canvas still has
        // its old size.
        undo.UndoImage = canvas.bmpSnapshot();
        undo.SizeBeforeWidth = canvas.width();
        undo.SizeBeforeHeight = canvas.height();
        undo.SizeAfterWidth = size->width();
        undo.SizeAfterHeight = size->height();
        // Copied first so the old picture outlives the resize and can be drawn into the new size.
        const QImage picture = canvas.image().copy();
        canvas.setPanelSize(size->width(), size->height());
        // Drawn at the new width and height, so the old picture is stretched or shrunk to fill the
        // canvas, as when 400 x 300 is drawn into 200 x 150.
        canvas.drawPicture(picture, 0, 0, canvas.width(), canvas.height());
        // The redo picture is the scaled result; markEdited then enables 撤消 and disables 重做.
        undo.RedoImage = canvas.bmpSnapshot();
        editor_.markEdited();
        // Recentring after the size change sets both scroll bars from the new canvas size.
        editor_.RecenterCanvas();
        canvas.show();
    }
    accept();
}

void ResizeDialog::OnResizeCancelClick() {
    reject();
}

}  // namespace imageproc
