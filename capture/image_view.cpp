/*
 * Builds the main window's image view: a black label that shows a built-in animation, the canvas
 * inside it that holds the captured picture, and two scroll bars that move the canvas when it is
 * larger than the label. Captures call resetScrollPositions before placing a new picture and
 * UpdateScrollRanges after. An event filter on the main window, the canvas and the label runs the
 * animation only while some of it can be seen, and setCoveredByOverlay adds the overlay to that
 * test.
 */
#include "capture/image_view.h"

#include <QEvent>
#include <QMovie>
#include <algorithm>

#include "capture/wheel_scrolling.h"
#include "platform/dialogs.h"

namespace capture {

ViewScrollBar::ViewScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {
    setSingleStep(kScrollStep_px);
}

void ViewScrollBar::setVisibleSize(int visible_px) {
    // A label with no width or height still gets a page step of 1.
    setPageStep(std::max(visible_px, 1));
}

void ViewScrollBar::setMaximumPosition(int maximum) {
    maximum_position_ = maximum;
    // Qt gets the range 0..0 whenever the maximum is 0 or below, while maximumPosition keeps the
    // real value. For example, a canvas 500 wide in a 552-wide label gives 500 - 552 + 3 = -49.
    setRange(0, maximum > 0 ? maximum : 0);
}

ImageView::ImageView(QWidget* client) : QObject(client) {
    picture_box_ = new QLabel(client);
    picture_box_->setObjectName(QStringLiteral("图片框1"));
    picture_box_->setGeometry(0, 42, 552, 324);
    picture_box_->setAutoFillBackground(true);
    QPalette pal = picture_box_->palette();
    pal.setColor(QPalette::Window, Qt::black);
    picture_box_->setPalette(pal);
    picture_box_->setAlignment(Qt::AlignCenter);
    movie_ = new QMovie(QStringLiteral(":/view/earth.gif"), QByteArray(), picture_box_);
    // An animation that cannot be loaded leaves movie_ null, so updateAnimation does nothing and
    // builtInPictureCanBeSeen is false.
    if (movie_->isValid()) {
        picture_box_->setMovie(movie_);
        movie_->start();
    } else {
        delete movie_;
        movie_ = nullptr;
    }

    canvas_ = new platform::Canvas(picture_box_);
    canvas_->setObjectName(QStringLiteral("画板1"));
    canvas_->setBackgroundColor(Qt::black);
    canvas_->place(0, 0, 38, 36);

    v_bar_ = new ViewScrollBar(Qt::Vertical, client);
    v_bar_->setObjectName(QStringLiteral("纵向滚动条1"));
    v_bar_->setGeometry(554, 41, 16, 320);
    h_bar_ = new ViewScrollBar(Qt::Horizontal, client);
    h_bar_->setObjectName(QStringLiteral("横向滚动条1"));
    h_bar_->setGeometry(0, 368, 552, 16);

    connect(v_bar_, &QScrollBar::valueChanged, this, &ImageView::OnCanvasVScroll);
    connect(h_bar_, &QScrollBar::valueChanged, this, &ImageView::OnCanvasHScroll);
    // The wheel over the picture (or the built-in one around it) scrolls it.
    new WheelScrolling(*h_bar_, *v_bar_, {picture_box_, canvas_});

    // Decoding frames nobody sees costs as much as a recording: the animation follows the
    // main window's state, the canvas over it and the view's size.
    window_ = client->window();
    // The main window's visibility and state, and the canvas's size and place, decide whether the
    // animation can be seen.
    for (QObject* watched : {static_cast<QObject*>(window_), static_cast<QObject*>(canvas_),
                             static_cast<QObject*>(picture_box_)})
        watched->installEventFilter(this);
    updateAnimation();
}

bool ImageView::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowStateChange:
        case QEvent::Move:
        case QEvent::Resize:
            // Show and hide events of the view's own widgets tell nothing about the window.
            if (watched == window_ || event->type() == QEvent::Move ||
                event->type() == QEvent::Resize)
                updateAnimation();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void ImageView::setCoveredByOverlay(bool covered) {
    covered_by_overlay_ = covered;
    updateAnimation();
}

bool ImageView::builtInPictureCanBeSeen() const {
    if (!movie_ || covered_by_overlay_ || !window_->isVisible() || window_->isMinimized())
        return false;
    // The box shows the picture centred; what of it lies inside the box may be under the canvas.
    QRect picture(QPoint(0, 0), movie_->currentImage().size());
    picture.moveCenter(picture_box_->rect().center());
    const QRect shown = picture.intersected(picture_box_->rect());
    // The animation counts as hidden only when the canvas covers all of its visible part. A
    // 552x324 canvas at 0, 0 covers the whole label, so the result is false.
    return !shown.isEmpty() && !canvas_->geometry().contains(shown);
}

void ImageView::updateAnimation() {
    if (!movie_) return;
    const bool seen = builtInPictureCanBeSeen();
    // A movie that is neither paused nor running is left alone.
    if (seen && movie_->state() == QMovie::Paused)
        movie_->setPaused(false);
    else if (!seen && movie_->state() == QMovie::Running)
        movie_->setPaused(true);
}

void ImageView::OnCanvasVScroll() {
    // A canvas no taller than the label stays where it is. A taller one moves up by the scroll
    // position.
    if (canvas_->height() > picture_box_->height())
        canvas_->move(canvas_->x(), -v_bar_->position());
}

void ImageView::OnCanvasHScroll() {
    if (canvas_->width() > picture_box_->width()) canvas_->move(-h_bar_->position(), canvas_->y());
}

void ImageView::UpdateScrollRanges() {
    h_bar_->setVisibleSize(picture_box_->width());
    v_bar_->setVisibleSize(picture_box_->height());
    // A canvas 1920 wide in a 552-wide label gives a horizontal maximum of 1920 - 552 + 3 = 1371.
    h_bar_->setMaximumPosition(scrollMaximum(canvas_->width(), picture_box_->width()));
    v_bar_->setMaximumPosition(scrollMaximum(canvas_->height(), picture_box_->height()));
}

void ImageView::resetScrollPositions() {
    h_bar_->setPosition(0);
    v_bar_->setPosition(0);
}

bool ImageView::IsCanvasEmpty() const {
    return isCanvasEmpty(canvas_->size());
}

void ImageView::OnMenuClearPicture() {
    // Does nothing unless the picture is more than 2 pixels wide and more than 2 pixels high.
    if (!holdsPictureToActOn(canvas_->size())) return;
    const int answer = platform::messageBox(QStringLiteral("确定要清除当前的图片吗？"),
                                            platform::kMbIconQuestion | platform::kMbOkCancel,
                                            QStringLiteral("询问"), picture_box_->window());
    if (answer != 0) return;
    // A 2x2 canvas counts as empty in IsCanvasEmpty.
    canvas_->place(0, 0, 2, 2);
    canvas_->clear();
}

}  // namespace capture
