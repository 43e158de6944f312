/*
 * Builds the Qt form of the floating control panel and its status strip at fixed pixel places.
 * Each child gets the object name listed beside its field in the header. Pictures come from
 * player_artwork. All children are parented to their widget, so Qt deletes them with it. The
 * constructors only lay out and style the controls; they connect no signals, and PlayerWindow
 * reaches the controls through the public pointers.
 */
#include "player/control_panel.h"

#include <QHBoxLayout>

#include "player/player_artwork.h"

namespace player {
namespace {

// QLabel does not scale its pixmap by default, so the picture shows at its own size from the
// label's left edge.
QLabel* pictureLabel(QWidget* parent, const char* name, const QRect& geometry,
                     const QPixmap& picture) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromUtf8(name));
    label->setGeometry(geometry);
    label->setPixmap(picture);
    return label;
}

// The icon is rendered at picture_px square and the icon size is set to match, so Qt does not
// rescale it. NoFocus keeps the buttons out of keyboard focus.
QToolButton* imageButton(QWidget* parent, const char* name, const QRect& geometry,
                         ButtonPicture picture, int picture_px) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromUtf8(name));
    button->setGeometry(geometry);
    button->setIcon(QIcon(buttonPicture(picture, picture_px)));
    button->setIconSize(QSize(picture_px, picture_px));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

ControlPanel::ControlPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("图片框1"));
    setGeometry(80, 64, 350, 150);
    // A style sheet set on the panel cascades to every child QLabel and QToolButton beneath it.
    setStyleSheet(QStringLiteral(
        "QLabel { color: #F2F7EF; }"
        "QToolButton { border: 1px solid #7FA886; border-radius: 3px; background: #2F4F37; }"
        "QToolButton:pressed { background: #5C8A64; }"
        "QToolButton:disabled { background: #26352A; border-color: #4A5E4E; }"));

    background = pictureLabel(this, "标签7", QRect(0, 0, 350, 150), panelBackground(350, 150));
    title_strip = pictureLabel(this, "标签6", QRect(0, 0, 264, 21), titleStrip(264, 22, true));
    // title_end starts at x 264, where title_strip ends, and the close button at x 318 lies over
    // it.
    title_end = pictureLabel(this, "标签3", QRect(264, 0, 88, 21), titleStrip(89, 22, false));
    // This only shows the move cursor over the strip; the move itself is handled by whoever wires
    // the panel.
    title_strip->setCursor(Qt::SizeAllCursor);

    close_button = imageButton(this, "图形按钮1", QRect(318, 0, 18, 18), ButtonPicture::kClose, 14);
    // The button's own style sheet overrides the panel's QToolButton rule, so the close button
    // shows only its picture, with no border or fill.
    close_button->setStyleSheet(
        QStringLiteral("QToolButton { border: none; background: transparent; }"));

    file_name = new QLabel(QStringLiteral("文件名："), this);
    file_name->setObjectName(QStringLiteral("标签1"));
    file_name->setGeometry(8, 22, 190, 18);

    // The five transport buttons are 23 pixels square, about 30 pixels apart, with 22-pixel icons.
    pause_button =
        imageButton(this, "暂停超级按钮", QRect(8, 41, 23, 23), ButtonPicture::kPause, 22);
    play_button =
        imageButton(this, "播放超级按钮", QRect(38, 41, 23, 23), ButtonPicture::kPlay, 22);
    fast_button =
        imageButton(this, "快放超级按钮", QRect(69, 41, 23, 23), ButtonPicture::kFast, 22);
    previous_button =
        imageButton(this, "前一帧超级按钮", QRect(98, 41, 23, 23), ButtonPicture::kPrevious, 22);
    next_button =
        imageButton(this, "后一帧超级按钮", QRect(128, 41, 23, 23), ButtonPicture::kNext, 22);

    frame_label = new QLabel(QStringLiteral("当前帧："), this);
    frame_label->setObjectName(QStringLiteral("标签2"));
    frame_label->setGeometry(161, 42, 47, 22);

    frame_edit = new QLineEdit(this);
    frame_edit->setObjectName(QStringLiteral("当前帧编辑框"));
    frame_edit->setGeometry(209, 42, 42, 22);

    go_button = new QPushButton(QStringLiteral("定位"), this);
    go_button->setObjectName(QStringLiteral("定位按钮"));
    go_button->setGeometry(259, 42, 38, 22);

    slider = new QSlider(Qt::Horizontal, this);
    slider->setObjectName(QStringLiteral("滑块条1"));
    slider->setGeometry(8, 76, 336, 25);
    // The slider starts at the low end of 1 to 10.
    slider->setRange(1, 10);
    slider->setValue(1);
}

// autoFillBackground makes Qt paint the palette's Window colour behind the parts. Without it, the
// panel would show through.
StatusStrip::StatusStrip(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("状态条1"));
    setGeometry(84, 191, 344, 20);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0xDD, 0xE6, 0xD9));
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(2);
    const std::array<int, 3> widths_px{85, 90, 170};
    const std::array<QString, 3> texts{QStringLiteral("帧："), QStringLiteral("播放倍率："),
                                       QStringLiteral("创建时间：")};
    for (int i = 0; i < 3; ++i) {
        parts_[i] = new QLabel(texts[i], this);
        parts_[i]->setObjectName(QStringLiteral("状态条1_%1").arg(i));
        // Each label is 2 pixels narrower than its slot; for example, 85 becomes 83. The trailing
        // stretch takes whatever width is left.
        parts_[i]->setFixedWidth(widths_px[i] - 2);
        parts_[i]->setFrameShape(QFrame::StyledPanel);
        layout->addWidget(parts_[i]);
    }
    layout->addStretch();
}

// Parts outside 0 to 2 are ignored, and partText returns an empty QString for them.
void StatusStrip::setPartText(int part, const QString& text) {
    if (part >= 0 && part < 3) parts_[part]->setText(text);
}

QString StatusStrip::partText(int part) const {
    return part >= 0 && part < 3 ? parts_[part]->text() : QString();
}

}  // namespace player
