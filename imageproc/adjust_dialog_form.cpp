// The controls of AdjustDialog as its form lays them out.
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>

#include "imageproc/adjust_dialog.h"
#include "imageproc/colour_routines.h"
#include "platform/canvas.h"
#include "platform/own_pictures.h"

namespace imageproc {

namespace {

// One slider page's form data: the tab it goes on, the member that handles its slider, and the
// object names and caption its controls take.
struct SliderPage {
    int page;
    void (AdjustDialog::*handler)();
    const char* group_name;
    const char* group_caption;
    const char* slider_name;
    const char* label_name;
};

const SliderPage kSliderPages[] = {
    {kSaturationPage, &AdjustDialog::OnSaturationSliderChanged, "分组框2", "饱和度", "饱和度滑块条",
     "饱和度标签"},
    {kBrightnessPage, &AdjustDialog::OnBrightnessSliderChanged, "分组框4", "亮度", "亮度滑块条",
     "亮度标签"},
    {kContrastPage, &AdjustDialog::OnContrastSliderChanged, "分组框5", "对比度", "对比度滑块条",
     "对比度标签"},
    {kRedPage, &AdjustDialog::OnRedSliderChanged, "分组框7", "基色调整(红色)", "红色滑块条",
     "红色标签"},
    {kGreenPage, &AdjustDialog::OnGreenSliderChanged, "分组框8", "基色调整(绿色)", "绿色滑块条",
     "绿色标签"},
    {kBluePage, &AdjustDialog::OnBlueSliderChanged, "分组框9", "基色调整(蓝色)", "蓝色滑块条",
     "蓝色标签"},
};

// Sets the object name from UTF-8 and the geometry, then returns the same pointer with its own
// type, so a widget can be created, named and stored in one expression.
template <typename Widget>
Widget* named(Widget* widget, const char* name, const QRect& geometry) {
    widget->setObjectName(QString::fromUtf8(name));
    widget->setGeometry(geometry);
    return widget;
}

// The label is created with parent as its Qt parent, which owns and deletes it.
QLabel* label(QWidget* parent, const char* name, const QRect& geometry, const char* text) {
    return named(new QLabel(QString::fromUtf8(text), parent), name, geometry);
}

// Qt's tab bar is 26 pixels high with this platform's font, so a page begins lower than the form
// expects: its group box sits at its top and is 5 pixels lower than the form's (8, 8, 354, 57),
// so that it ends 2 pixels above 确 定 and 取 消 instead of touching them. Every control inside
// keeps its place; the tallest, 垂直翻转按钮, is 2 pixels shorter to stay inside the frame.
QGroupBox* pageGroup(QWidget* page, const char* name, const char* caption) {
    return named(new QGroupBox(QString::fromUtf8(caption), page), name, QRect(8, 0, 354, 52));
}

// The icon comes from ":/editor/dialog/<icon>.png" through ownIcon and is drawn at 32×32, whatever
// the size of the button.
QPushButton* iconButton(QWidget* parent, const char* name, const QRect& geometry,
                        const char* icon) {
    auto* button = named(new QPushButton(parent), name, geometry);
    button->setIcon(
        platform::ownIcon(QStringLiteral(":/editor/dialog/%1.png").arg(QLatin1String(icon))));
    button->setIconSize(QSize(32, 32));
    return button;
}

}  // namespace

// The after preview 画板2 is placed at x 10 and the before preview 画板1 at x 181, each as a 160-pixel
// canvas in a 164-pixel box. SetUpPreviews later fits both to the canvas's shape.
void AdjustDialog::createControls() {
    auto* preview_group =
        named(new QGroupBox(QStringLiteral("预览"), this), "分组框1", QRect(8, 8, 354, 204));
    after_box_ = named(new QWidget(preview_group), "图片框2", QRect(10, 17, 164, 164));
    after_preview_ = new platform::Canvas(after_box_);
    after_preview_->setObjectName(QStringLiteral("画板2"));
    after_preview_->place(0, 0, kPreviewSide_px, kPreviewSide_px);
    label(preview_group, "标签2", QRect(10, 184, 161, 16), "之后");
    before_box_ = named(new QWidget(preview_group), "图片框1", QRect(181, 17, 164, 164));
    before_preview_ = new platform::Canvas(before_box_);
    before_preview_->setObjectName(QStringLiteral("画板1"));
    before_preview_->place(0, 0, kPreviewSide_px, kPreviewSide_px);
    label(preview_group, "标签1", QRect(181, 184, 161, 16), "之前");

    // The tab widget spans the full 375-pixel width, from y 214 down to 320, the client's bottom
    // edge.
    pages_ = named(new QTabWidget(this), "选择夹1", QRect(0, 214, 375, 106));
    // Each tab's caption is its page number, and the index of a tab is the page constant that
    // createPage received.
    for (int page = 0; page < kAdjustPageCount; ++page)
        pages_->addTab(createPage(page), QString::number(page));

    // Over the tab control's lower edge, below the pages' group boxes (8 pixels lower than in
    // the form).
    auto* ok =
        named(new QPushButton(QStringLiteral("确 定"), this), "按钮1", QRect(204, 294, 72, 24));
    // 确 定 and 取 消 overlap the tab widget (y 294 to 318). Because they are created after it, they
    // stack above it as later siblings and stay clickable.
    auto* cancel =
        named(new QPushButton(QStringLiteral("取 消"), this), "按钮2", QRect(290, 294, 72, 24));
    connect(ok, &QPushButton::clicked, this, &AdjustDialog::OnAdjustOkClick);
    connect(cancel, &QPushButton::clicked, this, &AdjustDialog::OnAdjustCancelClick);
}

// Pages with neither flip, rotate nor a row in kSliderPages get an empty widget. For those pages
// the entries in sliders_ and slider_labels_ stay nullptr, as the value-initialised arrays began.
QWidget* AdjustDialog::createPage(int page) {
    auto* widget = new QWidget;
    if (page == kFlipPage) {
        QGroupBox* group = pageGroup(widget, "分组框3", "翻转");
        auto* horizontal =
            iconButton(group, "水平翻转按钮", QRect(38, 15, 42, 32), "flip-horizontal");
        auto* vertical = iconButton(group, "垂直翻转按钮", QRect(108, 11, 32, 39), "flip-vertical");
        label(group, "标签3", QRect(188, 26, 144, 16), "水平翻转与垂直翻转");
        connect(horizontal, &QPushButton::clicked, this, &AdjustDialog::OnHorizontalFlipClick);
        connect(vertical, &QPushButton::clicked, this, &AdjustDialog::OnVerticalFlipClick);
        return widget;
    }
    if (page == kRotatePage) {
        QGroupBox* group = pageGroup(widget, "分组框6", "旋转");
        auto* left = iconButton(group, "逆时针旋转按钮", QRect(38, 18, 50, 32), "rotate-left");
        auto* right = iconButton(group, "顺时针旋转按钮", QRect(108, 18, 52, 32), "rotate-right");
        label(group, "标签4", QRect(188, 26, 144, 16), "逆时针旋转与顺时针旋转");
        connect(left, &QPushButton::clicked, this, &AdjustDialog::OnRotateLeftClick);
        connect(right, &QPushButton::clicked, this, &AdjustDialog::OnRotateRightClick);
        return widget;
    }
    // At most one row matches a page. Its group box, slider and label are created, and the slider
    // is stored under the page index.
    for (const SliderPage& row : kSliderPages) {
        if (row.page != page) continue;
        QGroupBox* group = pageGroup(widget, row.group_name, row.group_caption);
        auto* slider =
            named(new QSlider(Qt::Horizontal, group), row.slider_name, QRect(12, 20, 264, 26));
        // A range of 0 to 200 centred on 100 makes the start position give AdjustAmount 0. The
        // page step moves 5 and an arrow key moves 1.
        slider->setRange(kSliderMinimum, kSliderMaximum);
        slider->setValue(kSliderCentre);
        slider->setPageStep(5);
        slider->setSingleStep(1);
        sliders_[page] = slider;
        // The label starts at "0" to match the centred slider's amount; the page's handler updates
        // it later.
        slider_labels_[page] = label(group, row.label_name, QRect(282, 24, 56, 20), "0");
        // The handler is a member pointer to an AdjustDialog method, so valueChanged calls that
        // page's own On…SliderChanged on this dialog.
        connect(slider, &QSlider::valueChanged, this, row.handler);
    }
    return widget;
}

}  // namespace imageproc
