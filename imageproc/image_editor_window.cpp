#include "imageproc/image_editor_window.h"

#include <QAction>
#include <QCursor>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolBar>
#include <algorithm>
#include <cmath>

#include "capture/clipboard_picture.h"
#include "capture/image_view.h"
#include "capture/save_as.h"
#include "capture/wheel_scrolling.h"
#include "imageproc/adjust_dialog.h"
#include "imageproc/picture_bytes.h"
#include "imageproc/resize_dialog.h"
#include "platform/canvas.h"
#include "platform/dialogs.h"

namespace imageproc {

namespace {
const QColor kCanvasBackground(0, 96, 192);
// The form's size; the window is maximised at the end of its creation.
constexpr int kFormWidth_px = 800;
constexpr int kFormHeight_px = 570;
// Where the form puts the window on the screen; it keeps this place when it is un-maximised.
constexpr QPoint kFormPosition_px{50, 50};
}  // namespace

int centredOffset(int view_px, int canvas_px) {
    return static_cast<int>(std::trunc(view_px / 2.0 - canvas_px / 2.0));
}

ImageEditorWindow::ImageEditorWindow(QWidget* main_window, const platform::Canvas& main_canvas)
    : QDialog(main_window) {
    setObjectName(QStringLiteral("ImageEditorWindow"));
    setWindowTitle(kEditorTitle);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    resize(kFormWidth_px, kFormHeight_px);
    // A placed dialog is not centred over its owner when it is shown.
    move(kFormPosition_px);
    createControls();
    OnEditorCreated(main_canvas);
}

ImageEditorWindow::~ImageEditorWindow() = default;

void ImageEditorWindow::createControls() {
    toolbar_ = buildEditorToolbar(
        this, [this](int position) { OnEditorToolbarClick(position); },
        [this] { OnEditorToolbarDropDown(); });
    toolbar_.bar->setGeometry(0, 0, width(), kViewportTop_px);
    connect(toolbar_.red_item, &QAction::triggered, this, &ImageEditorWindow::OnRedMenuClick);
    connect(toolbar_.green_item, &QAction::triggered, this, &ImageEditorWindow::OnGreenMenuClick);
    connect(toolbar_.blue_item, &QAction::triggered, this, &ImageEditorWindow::OnBlueMenuClick);
    // The keys every editor has; a disabled 撤消 or 重做 takes no key either.
    toolbar_.positions[kOpenButton]->setShortcut(QKeySequence::Open);
    toolbar_.positions[kSaveAsButton]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    toolbar_.positions[kUndoButton]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    toolbar_.positions[kRedoButton]->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    // Ctrl+C copies the picture as it is now; with no picture there is nothing to copy.
    auto* copy = new QAction(this);
    copy->setShortcut(QKeySequence::Copy);
    addAction(copy);
    connect(copy, &QAction::triggered, this, [this] {
        if (!capture::isCanvasEmpty(canvas_->size())) capture::putPictureOnClipboard(canvas_->image());
    });

    viewport_ = new QFrame(this);
    viewport_->setObjectName(QStringLiteral("图片框1"));
    viewport_->setGeometry(0, kViewportTop_px, 546, 339);

    canvas_ = new platform::Canvas(viewport_);
    canvas_->setObjectName(QStringLiteral("画板1"));
    canvas_->setBackgroundColor(kCanvasBackground);
    // The panel was filled with its default colour when it was made; a blank canvas shows
    // the background colour in every pixel.
    canvas_->clear();
    canvas_->place(0, 0, 86, 48);

    h_bar_ = new capture::ViewScrollBar(Qt::Horizontal, this);
    h_bar_->setObjectName(QStringLiteral("横向滚动条1"));
    h_bar_->setGeometry(0, 378, 546, kScrollBarThickness_px);
    v_bar_ = new capture::ViewScrollBar(Qt::Vertical, this);
    v_bar_->setObjectName(QStringLiteral("纵向滚动条1"));
    v_bar_->setGeometry(547, kViewportTop_px, kScrollBarThickness_px, 339);
    connect(h_bar_, &QScrollBar::valueChanged, this, &ImageEditorWindow::OnEditorHScroll);
    connect(v_bar_, &QScrollBar::valueChanged, this, &ImageEditorWindow::OnEditorVScroll);
    new capture::WheelScrolling(*h_bar_, *v_bar_, {viewport_, canvas_});
}

void ImageEditorWindow::OnEditorCreated(const platform::Canvas& main_canvas) {
    undo_.SizeChanged = 0;
    viewport_->resize(std::max(width() - kScrollBarThickness_px, 0),
                      std::max(height() - kViewportTop_px - kScrollBarThickness_px, 0));
    canvas_->setPanelSize(main_canvas.width(), main_canvas.height());
    undo_.UndoImage.clear();
    undo_.RedoImage.clear();
    if (capture::holdsPictureToActOn(main_canvas.size())) {
        undo_.UndoImage = main_canvas.bmpSnapshot();
        canvas_->drawPicture(pictureFromBytes(undo_.UndoImage), 0, 0);
    }
    setWindowState(windowState() | Qt::WindowMaximized);
    // A hidden window hears of its size only when it is shown: lay it out now as well.
    OnEditorSizeChanged();
}

void ImageEditorWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    OnEditorSizeChanged();
}

void ImageEditorWindow::keyPressEvent(QKeyEvent* event) {
    // A window, not a dialog: Escape does not close it (only 退出 and the frame do).
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ImageEditorWindow::OnEditorSizeChanged() {
    if (!viewport_) return;
    setUpdatesEnabled(false);
    // A minimised window may report no client area: sizes below 0 count as 0.
    const int cw = width();
    const int ch = height();
    toolbar_.bar->setGeometry(0, 0, cw, kViewportTop_px);
    viewport_->resize(std::max(cw - kScrollBarThickness_px, 0),
                      std::max(ch - kViewportTop_px - kScrollBarThickness_px, 0));
    h_bar_->setGeometry(0, std::max(ch - kScrollBarThickness_px, 0), viewport_->width(),
                        h_bar_->height());
    v_bar_->setGeometry(std::max(cw - kScrollBarThickness_px, 0), viewport_->y(), v_bar_->width(),
                        viewport_->height());
    RecenterCanvas();
    setUpdatesEnabled(true);
}

void ImageEditorWindow::RecenterCanvas() {
    canvas_->move(centredOffset(viewport_->width(), canvas_->width()),
                  centredOffset(viewport_->height(), canvas_->height()));
    // The canvas is in place already; the bars follow it without moving it again.
    const QSignalBlocker block_h(h_bar_);
    const QSignalBlocker block_v(v_bar_);
    h_bar_->setVisibleSize(viewport_->width());
    v_bar_->setVisibleSize(viewport_->height());
    h_bar_->setMaximumPosition(capture::scrollMaximum(canvas_->width(), viewport_->width()));
    v_bar_->setMaximumPosition(capture::scrollMaximum(canvas_->height(), viewport_->height()));
    h_bar_->setPosition(-canvas_->x());
    v_bar_->setPosition(-canvas_->y());
}

void ImageEditorWindow::OnEditorHScroll() {
    if (canvas_->width() > viewport_->width()) canvas_->move(-h_bar_->position(), canvas_->y());
}

void ImageEditorWindow::OnEditorVScroll() {
    if (canvas_->height() > viewport_->height()) canvas_->move(canvas_->x(), -v_bar_->position());
}

bool ImageEditorWindow::IsCanvasEmpty() {
    if (!capture::isCanvasEmpty(canvas_->size())) return false;
    platform::dialogs().messageBox(this, kNoPictureMessage, platform::kMbIconInformation,
                                   QString());
    return true;
}

void ImageEditorWindow::markEdited() {
    toolbar_.positions[kUndoButton]->setEnabled(true);
    toolbar_.positions[kRedoButton]->setEnabled(false);
}

void ImageEditorWindow::OnEditorToolbarClick(int position) {
    switch (position) {
        case kOpenButton:
            openPicture();
            return;
        case kUndoButton:
            undo();
            return;
        case kRedoButton:
            redo();
            return;
        case kExitButton:
            reject();
            return;
        case kSaveAsButton:
        case kResizeButton:
        case kRotateButton:
        case kFlipButton:
        case kNegativeButton:
        case kSaturationButton:
        case kBrightnessButton:
        case kContrastButton:
            break;
        default:
            return;  // separators and anything else
    }
    if (IsCanvasEmpty()) return;
    switch (position) {
        case kSaveAsButton:
            saveAs();
            return;
        case kResizeButton:
            loadResizeDialog();
            return;
        case kRotateButton:
            loadAdjustDialog(kRotatePage);
            return;
        case kFlipButton:
            loadAdjustDialog(kFlipPage);
            return;
        case kNegativeButton:
            applyNegative();
            return;
        case kSaturationButton:
            loadAdjustDialog(kSaturationPage);
            return;
        case kBrightnessButton:
            loadAdjustDialog(kBrightnessPage);
            return;
        case kContrastButton:
            loadAdjustDialog(kContrastPage);
            return;
        default:
            return;
    }
}

void ImageEditorWindow::OnEditorToolbarDropDown() {
    if (IsCanvasEmpty()) return;
    // Left of the pointer by 50 pixels, just below the button.
    QWidget* button = toolbar_.saturation_button;
    const int below_button = button->mapToGlobal(QPoint(0, button->height())).y();
    toolbar_.colour_menu->popup(QPoint(QCursor::pos().x() - 50, below_button));
}

void ImageEditorWindow::OnRedMenuClick() {
    loadAdjustDialog(kRedPage);
}
void ImageEditorWindow::OnGreenMenuClick() {
    loadAdjustDialog(kGreenPage);
}
void ImageEditorWindow::OnBlueMenuClick() {
    loadAdjustDialog(kBluePage);
}

void ImageEditorWindow::openPicture() {
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogRequest::Kind::Open;
    request.owner = this;
    request.title = kOpenDialogTitle;
    request.file_name = kOpenDialogFileName;
    request.filter = kOpenDialogFilter;
    const std::optional<QString> chosen = platform::dialogs().fileDialog(request);
    if (!chosen) return;
    // Decoded before anything changes: a file that is no picture leaves the editor as it was.
    std::optional<platform::Bytes> bytes = readPictureFile(*chosen);
    const QImage picture = bytes ? pictureFromBytes(*bytes) : QImage();
    if (picture.isNull()) {
        platform::dialogs().messageBox(
            this, QStringLiteral("无法打开“%1”：它不是能读取的图片文件。").arg(*chosen),
            platform::kMbIconStop, QString());
        return;
    }
    undo_.UndoImage = std::move(*bytes);
    canvas_->setPanelSize(picture.width(), picture.height());
    RecenterCanvas();
    canvas_->drawPicture(picture, 0, 0);
}

void ImageEditorWindow::saveAs() {
    capture::SaveCanvasAs(this, *canvas_);
}

void ImageEditorWindow::applyNegative() {
    undo_.UndoImage = canvas_->bmpSnapshot();
    // The canvas's own pixels are what the snapshot holds.
    canvas_->drawPicture(canvas_->image().copy(), 0, 0, 0, 0, platform::kDrawNegative);
    undo_.RedoImage = canvas_->bmpSnapshot();
    undo_.SizeChanged = 0;
    markEdited();
}

void ImageEditorWindow::restorePicture(const platform::Bytes& encoded) {
    const QImage picture = pictureFromBytes(encoded);
    if (picture.isNull()) return;
    // The canvas takes the stored picture's own size: the size before (or after) the last
    // edit, or, when a file was opened since, that of the picture being restored.
    if (undo_.SizeChanged == 1 || picture.size() != canvas_->size()) {
        canvas_->setPanelSize(picture.width(), picture.height());
        RecenterCanvas();
    }
    canvas_->drawPicture(picture, 0, 0);
}

void ImageEditorWindow::undo() {
    restorePicture(undo_.UndoImage);
    toolbar_.positions[kUndoButton]->setEnabled(false);
    toolbar_.positions[kRedoButton]->setEnabled(true);
}

void ImageEditorWindow::redo() {
    restorePicture(undo_.RedoImage);
    toolbar_.positions[kRedoButton]->setEnabled(false);
    toolbar_.positions[kUndoButton]->setEnabled(true);
}

void ImageEditorWindow::loadAdjustDialog(int page) {
    AdjustDialog dialog(*this, page);
    platform::dialogs().execModal(dialog);
}

void ImageEditorWindow::loadResizeDialog() {
    ResizeDialog dialog(*this);
    platform::dialogs().execModal(dialog);
}

}  // namespace imageproc
