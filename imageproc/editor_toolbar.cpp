/*
 * Builds the editor's toolbar by walking its sixteen positions in order, taking the next row of
 * kButtons when its position matches and adding a separator otherwise. Every button reports its
 * own position through on_click. The 饱和度 position alone is a DropDownToolButton: presses on its
 * body reach on_click, while presses on its arrow are turned into arrowPressed and go to on_arrow,
 * which decides whether 基色调整 opens. OverflowMenuPlacer is installed on Qt's overflow menu so that
 * the menu does not open past the toolbar's right end.
 */
#include "imageproc/editor_toolbar.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QStyleOptionToolButton>
#include <QToolBar>

#include "platform/own_pictures.h"

namespace imageproc {

// Asks the current style where it draws the menu arrow, using this button's own option, so the hit
// area follows whatever style is in use.
QRect DropDownToolButton::arrowRect() const {
    QStyleOptionToolButton option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, this);
}

// A left press inside the arrow is accepted and reported, and the base class never sees it, so Qt
// neither opens the menu nor shows the button as pressed. Every other press goes to QToolButton,
// and a press on the body still ends in clicked.
void DropDownToolButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && arrowRect().contains(event->position().toPoint())) {
        event->accept();
        emit arrowPressed();
        return;
    }
    QToolButton::mousePressEvent(event);
}

namespace {

// Rows must stay in ascending position order: the build loop compares each position only with the
// next unused row, so a row out of order would turn every later position into a separator.
struct ButtonRow {
    int position;
    // Padded to two digits for the resource name: 5 becomes ":/editor/toolbar/05.png".
    int image;  // number in the toolbar's image list
    const char* caption;
    const char* tooltip;
};

// The buttons; every other position is a separator.
constexpr ButtonRow kButtons[] = {
    {kOpenButton, 1, "打开", "打开一幅图片"},
    {kSaveAsButton, 2, "另存为", "图片另存为"},
    {kUndoButton, 5, "撤消", "撤消"},
    {kRedoButton, 6, "重做", "重做"},
    {kResizeButton, 16, "调整大小", "调整图片大小"},
    {kRotateButton, 18, "旋转", "旋转图片"},
    {kFlipButton, 17, "翻转", "翻转图片"},
    {kNegativeButton, 13, "底片", "底片效果"},
    {kSaturationButton, 15, "饱和度", "饱和度调整"},
    {kBrightnessButton, 12, "亮度", "亮度调整"},
    {kContrastButton, 19, "对比度", "对比度调整"},
    {kExitButton, 8, "退出", "退出图片处理器"},
};

// The toolbar's overflow button sits at its right end and Qt opens its menu to the right of the
// button's left edge, past the window's edge: the menu is moved to end where the button ends.
class OverflowMenuPlacer : public QObject {
  public:
    using QObject::QObject;

  protected:
    // Acts only on the Show event of a QMenu whose parent is a widget, and always returns false so
    // that the menu still shows. For example, with the button's right edge at global x 800 and a
    // 120-pixel menu at x 760, right() is 879, so the menu moves to x 680.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* menu = qobject_cast<QMenu*>(watched);
        if (menu == nullptr || event->type() != QEvent::Show) return false;
        const auto* button = qobject_cast<QWidget*>(menu->parent());
        if (button == nullptr) return false;
        const int right = button->mapToGlobal(QPoint(button->width(), 0)).x();
        if (menu->geometry().right() >= right) menu->move(right - menu->width(), menu->y());
        return false;
    }
};

// Qt's extension button is found by its internal object name; without it or its menu, nothing is
// changed. The filter is parented to the button, so it is deleted with it.
void keepOverflowMenuInside(QToolBar& bar) {
    auto* button = bar.findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    if (button == nullptr || button->menu() == nullptr) return;
    button->menu()->installEventFilter(new OverflowMenuPlacer(button));
}

QIcon toolbarImage(int image) {
    return platform::ownIcon(
        QStringLiteral(":/editor/toolbar/%1.png").arg(image, 2, 10, QLatin1Char('0')));
}

}  // namespace

EditorToolbar buildEditorToolbar(QWidget* parent, std::function<void(int)> on_click,
                                 std::function<void()> on_arrow) {
    EditorToolbar toolbar;
    toolbar.bar = new QToolBar(parent);
    toolbar.bar->setObjectName(QStringLiteral("工具条1"));
    toolbar.bar->setMovable(false);
    toolbar.bar->setIconSize(QSize(16, 15));
    // Captions below the pictures keep all sixteen positions within the editor's own width of
    // 800 pixels (beside them, the last two would move into the overflow menu).
    toolbar.bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    keepOverflowMenuInside(*toolbar.bar);

    // The colour menu belongs to the parent, not the bar, and the drop-down button and the editor
    // share it.
    toolbar.colour_menu = new QMenu(QStringLiteral("基色调整"), parent);
    toolbar.colour_menu->setObjectName(QStringLiteral("基色调整"));
    toolbar.red_item = toolbar.colour_menu->addAction(QStringLiteral("红色调整"));
    toolbar.green_item = toolbar.colour_menu->addAction(QStringLiteral("绿色调整"));
    toolbar.blue_item = toolbar.colour_menu->addAction(QStringLiteral("蓝色调整"));

    int next_row = 0;
    for (int position = 0; position < kEditorToolbarPositions; ++position) {
        // next_row also guards the end of kButtons, so positions past the last row (such as 14)
        // become separators.
        const bool is_button = next_row < static_cast<int>(std::size(kButtons)) &&
                               kButtons[next_row].position == position;
        if (!is_button) {
            toolbar.positions[position] = toolbar.bar->addSeparator();
            continue;
        }
        const ButtonRow& row = kButtons[next_row++];
        const QString caption = QString::fromUtf8(row.caption);
        const QString tooltip = QString::fromUtf8(row.tooltip);
        if (position == kSaturationButton) {
            // This button is added as a widget, so the bar's text-under-icon style and 16×15 icon
            // size are copied onto it to match the action buttons. Setting its menu in
            // MenuButtonPopup mode is what makes the style draw the arrow.
            auto* button = new DropDownToolButton(toolbar.bar);
            button->setIcon(toolbarImage(row.image));
            button->setText(caption);
            button->setToolTip(tooltip);
            button->setMenu(toolbar.colour_menu);
            button->setPopupMode(QToolButton::MenuButtonPopup);
            button->setAutoRaise(true);
            button->setToolButtonStyle(toolbar.bar->toolButtonStyle());
            button->setIconSize(toolbar.bar->iconSize());
            // on_click is captured by copy, so it lives on after this function returns. The bar is
            // the context object, so the connection ends when the bar is destroyed.
            QObject::connect(button, &QToolButton::clicked, toolbar.bar,
                             [on_click, position] { on_click(position); });
            QObject::connect(button, &DropDownToolButton::arrowPressed, toolbar.bar, on_arrow);
            toolbar.saturation_button = button;
            // addWidget returns the action that stands for the widget, so positions holds an
            // action at each of the sixteen slots, separators included.
            toolbar.positions[position] = toolbar.bar->addWidget(button);
        } else {
            QAction* action = toolbar.bar->addAction(toolbarImage(row.image), caption);
            action->setToolTip(tooltip);
            QObject::connect(action, &QAction::triggered, toolbar.bar,
                             [on_click, position] { on_click(position); });
            toolbar.positions[position] = action;
        }
    }
    // Undo and redo start disabled because there is no edit yet; the editor enables them after an
    // edit.
    toolbar.positions[kUndoButton]->setEnabled(false);
    toolbar.positions[kRedoButton]->setEnabled(false);
    return toolbar;
}

}  // namespace imageproc
