#include "capture/image_view.h"

#include <QMovie>

#include "platform/dialogs.h"

namespace capture {

void ViewScrollBar::setMaximumPosition(int maximum) {
    maximum_position_ = maximum;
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
    if (movie_->isValid()) {
        picture_box_->setMovie(movie_);
        movie_->start();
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
}

void ImageView::OnCanvasVScroll() {
    if (canvas_->height() > picture_box_->height())
        canvas_->move(canvas_->x(), -v_bar_->position());
}

void ImageView::OnCanvasHScroll() {
    if (canvas_->width() > picture_box_->width()) canvas_->move(-h_bar_->position(), canvas_->y());
}

void ImageView::UpdateScrollRanges() {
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
    if (!holdsPictureToActOn(canvas_->size())) return;
    const int answer = platform::messageBox(QStringLiteral("确定要清除当前的图片吗？"),
                                            platform::kMbIconQuestion | platform::kMbOkCancel,
                                            QStringLiteral("询问"), picture_box_->window());
    if (answer != 0) return;
    canvas_->place(0, 0, 2, 2);
    canvas_->clear();
}

}  // namespace capture
