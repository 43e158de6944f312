// Every form of the program, dressed in the start-up skin and drawn in the fonts of this
// machine: no control cuts off any of its text, and no two controls overlap unless one holds
// the other or the form lays one over the other on purpose.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "imageproc/adjust_dialog.h"
#include "imageproc/resize_dialog.h"
#include "platform/own_pictures.h"
#include "recording/recording_busy_note.h"
#include "shell/about_window.h"
#include "shell/options_dialog.h"
#include "support/editor_fixture.h"

namespace {

QString nameOf(const QWidget* widget) {
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

std::string describe(const QWidget* widget, const QRect& rect) {
    return nameOf(widget).toStdString() + " (" + std::to_string(rect.x()) + ", " +
           std::to_string(rect.y()) + ", " + std::to_string(rect.width()) + " x " +
           std::to_string(rect.height()) + ")";
}

// A control of the form: a widget that carries a form name (Qt's own parts are "qt_..." or
// unnamed), shown when the form is.
bool isFormControl(const QWidget* widget, const QWidget* form) {
    const QString name = widget->objectName();
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_")) && widget->window() == form &&
           widget->isVisibleTo(form);
}

QRect rectIn(const QWidget* widget, const QWidget* form) {
    return QRect(widget->mapTo(form, QPoint(0, 0)), widget->size());
}

// How many pixels of text a control cuts off: the text is drawn as the control draws it (font,
// alignment, wrapping, the room its style gives it) but without clipping, on a sheet with a wide
// margin around the control, and its ink (pixels darker than mid grey; anti-aliased fringes are
// lighter) is counted outside the control, where Qt clips it.
int inkCutOff(const QWidget& control, const QString& text, int flags, const QRect& room) {
    constexpr int kMargin_px = 200;
    QImage sheet(control.size() + QSize(2 * kMargin_px, 2 * kMargin_px), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    const QRect shown(QPoint(kMargin_px, kMargin_px), control.size());
    {
        QPainter painter(&sheet);
        painter.setFont(control.font());
        painter.setPen(Qt::black);
        painter.drawText(room.translated(kMargin_px, kMargin_px), flags | Qt::TextDontClip, text);
    }
    int cut = 0;
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x)
            if (!shown.contains(x, y) && qGray(sheet.pixel(x, y)) < 128) ++cut;
    return cut;
}

// The room the style leaves for the text of a push, radio or check button, and how the style
// aligns the text there.
QRect buttonTextRoom(const QAbstractButton& button, int* flags) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    *flags = Qt::AlignCenter | Qt::TextShowMnemonic;
    if (qobject_cast<const QRadioButton*>(&button) || qobject_cast<const QCheckBox*>(&button)) {
        contents = qobject_cast<const QRadioButton*>(&button) ? QStyle::SE_RadioButtonContents
                                                              : QStyle::SE_CheckBoxContents;
        *flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic;
    }
    QRect room = button.style()->subElementRect(contents, &option, &button);
    // An icon beside the text takes its width from the text's room.
    if (!button.icon().isNull()) room.setWidth(room.width() - button.iconSize().width() - 4);
    return room;
}

// What is wrong with how one control shows its text; empty when it shows all of it.
std::vector<std::string> textProblems(const QWidget& control) {
    std::vector<std::string> problems;
    const std::string name = nameOf(&control).toStdString();
    auto check = [&](const QString& text, int flags, const QRect& room) {
        const int cut = inkCutOff(control, text, flags, room);
        if (cut > 0)
            problems.push_back(name + ": " + std::to_string(cut) + " pixels of \"" +
                               text.toStdString() + "\" are cut off (" +
                               std::to_string(control.width()) + " x " +
                               std::to_string(control.height()) + ")");
    };
    if (const auto* label = qobject_cast<const QLabel*>(&control)) {
        if (label->text().isEmpty()) return problems;
        check(label->text(),
              static_cast<int>(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0),
              label->contentsRect());
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(&control)) {
        if (qobject_cast<const QToolButton*>(button) || button->text().isEmpty()) return problems;
        int flags = 0;
        const QRect room = buttonTextRoom(*button, &flags);
        check(button->text(), flags, room);
    } else if (const auto* group = qobject_cast<const QGroupBox*>(&control)) {
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.lineWidth = 1;
        option.textAlignment = group->alignment();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                           QStyle::SC_GroupBoxLabel, group);
        if (!group->rect().contains(title))
            problems.push_back(name + ": its title \"" + group->title().toStdString() +
                               "\" reaches out of the box");
    } else if (const auto* tabs = qobject_cast<const QTabWidget*>(&control)) {
        // A tab narrower than its text shows it elided; tabs past the edge are scrolled away.
        const QTabBar* bar = tabs->tabBar();
        const int space = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
        for (int i = 0; i < bar->count(); ++i) {
            const QRect tab(bar->mapTo(tabs, bar->tabRect(i).topLeft()), bar->tabRect(i).size());
            if (bar->fontMetrics().horizontalAdvance(bar->tabText(i)) + space > tab.width() ||
                !tabs->rect().contains(tab))
                problems.push_back(name + ": tab \"" + bar->tabText(i).toStdString() + "\" is cut");
        }
    } else if (const auto* toolbar = qobject_cast<const QToolBar*>(&control)) {
        for (QAction* action : toolbar->actions()) {
            if (action->isSeparator()) continue;
            const QWidget* shown = toolbar->widgetForAction(action);
            if (shown == nullptr || !shown->isVisibleTo(toolbar))
                problems.push_back(name + ": \"" + action->text().toStdString() +
                                   "\" is not on the bar (moved into its overflow menu)");
            else if (shown->width() < shown->sizeHint().width())
                problems.push_back(name + ": \"" + action->text().toStdString() +
                                   "\" is narrower than it needs");
        }
    }
    return problems;
}

bool carriesText(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget)) return !label->text().isEmpty();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return !button->text().isEmpty();
    if (const auto* group = qobject_cast<const QGroupBox*>(widget))
        return !group->title().isEmpty();
    return false;
}

using NamePair = std::pair<QString, QString>;

// Whether the form lays a (or a control that holds it) over b (or a control that holds it).
bool isLaidOver(const QWidget* a, const QWidget* b, const std::set<NamePair>& laid_over) {
    for (const QWidget* x = a; x != nullptr; x = x->parentWidget())
        for (const QWidget* y = b; y != nullptr; y = y->parentWidget())
            if (laid_over.count({nameOf(x), nameOf(y)}) || laid_over.count({nameOf(y), nameOf(x)}))
                return true;
    return false;
}

// Everything that does not fit in the form as it shows now.
std::vector<std::string> fitProblems(const QWidget& form, const std::set<NamePair>& laid_over) {
    std::vector<std::string> problems;
    std::vector<const QWidget*> controls;
    for (const QWidget* widget : form.findChildren<const QWidget*>())
        if (isFormControl(widget, &form)) controls.push_back(widget);
    for (const QWidget* control : controls) {
        for (const std::string& problem : textProblems(*control)) problems.push_back(problem);
        // A control with text that reaches out of its parent is cut by it.
        const QWidget* parent = control->parentWidget();
        if (carriesText(control) && parent && !parent->rect().contains(control->geometry()))
            problems.push_back(describe(control, control->geometry()) + " reaches out of " +
                               nameOf(parent).toStdString());
    }
    for (size_t i = 0; i < controls.size(); ++i) {
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const QWidget* a = controls[i];
            const QWidget* b = controls[j];
            if (a->isAncestorOf(b) || b->isAncestorOf(a)) continue;
            if (isLaidOver(a, b, laid_over)) continue;
            const QRect ra = rectIn(a, &form);
            const QRect rb = rectIn(b, &form);
            if (ra.intersects(rb))
                problems.push_back(describe(a, ra) + " overlaps " + describe(b, rb));
        }
    }
    return problems;
}

// Shows the form, then checks it as it shows each page of its tab control in turn.
std::vector<std::string> walkForm(QWidget& form, const std::set<NamePair>& laid_over) {
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    QApplication::processEvents();
    std::vector<std::string> problems;
    const auto tab_controls = form.findChildren<QTabWidget*>();
    const int pages = tab_controls.isEmpty() ? 1 : tab_controls.first()->count();
    for (int page = 0; page < pages; ++page) {
        if (!tab_controls.isEmpty()) {
            tab_controls.first()->setCurrentIndex(page);
            QApplication::processEvents();
        }
        for (std::string& problem : fitProblems(form, laid_over))
            problems.push_back((pages > 1 ? "page " + std::to_string(page) + ": " : "") + problem);
    }
    return problems;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += "  " + line + "\n";
    return text;
}

struct FormCase {
    const char* form;
    std::function<std::unique_ptr<QWidget>()> open;
    // Pairs of controls that the form lays over each other on purpose.
    std::set<NamePair> laid_over;
};

NamePair names(const char* a, const char* b) {
    return {QString::fromUtf8(a), QString::fromUtf8(b)};
}

class FormFitTest : public testing_support::EditorFixture {
  protected:
    static void SetUpTestSuite() {
        // The program's own style; the main window of each case dresses it in skin 34.
        QApplication::setStyle(new platform::QuickPictureStyle);
    }
    std::unique_ptr<imageproc::ImageEditorWindow> editor_;
};

TEST_F(FormFitTest, EveryFormShowsAllOfItsTextAndNoControlCoversAnother) {
    const std::vector<FormCase> forms = {
        {"MainWindow",
         [] {
             auto main_window = std::make_unique<shell::MainWindow>();
             main_window->resize(800, main_window->height());
             return std::unique_ptr<QWidget>(std::move(main_window));
         },
         // The thin strip runs across the toolbar's lower edge and the top of the view.
         {names("外形框1", "工具条1"), names("外形框1", "图片框1"),
          names("外形框1", "纵向滚动条1")}},
        {"OptionsDialog",
         [&] { return std::make_unique<shell::OptionsDialog>(&window); },
         {names("按钮2", "选择夹1"), names("按钮3", "选择夹1")}},
        {"AboutWindow", [] { return std::make_unique<shell::AboutWindow>(); }, {}},
        {"ImageEditorWindow",
         [&] {
             auto editor = std::make_unique<imageproc::ImageEditorWindow>(&window, main_canvas);
             // At the form's own width rather than maximised.
             editor->setWindowState(Qt::WindowNoState);
             editor->resize(800, 570);
             return std::unique_ptr<QWidget>(std::move(editor));
         },
         {}},
        {"ResizeDialog", [&] { return std::make_unique<imageproc::ResizeDialog>(*editor_); }, {}},
        {"RecordingBusyNote", [] { return std::make_unique<recording::RecordingBusyNote>(); }, {}},
        // Opened on its first page and on the rotate page, whose previews keep their square;
        // the walk shows every page of each.
        {"AdjustDialog",
         [&] { return std::make_unique<imageproc::AdjustDialog>(*editor_, 0); },
         {names("按钮1", "选择夹1"), names("按钮2", "选择夹1")}},
        {"AdjustDialog on the rotate page",
         [&] {
             return std::make_unique<imageproc::AdjustDialog>(*editor_, imageproc::kRotatePage);
         },
         {names("按钮1", "选择夹1"), names("按钮2", "选择夹1")}},
    };
    editor_ = openEditor(QImage(320, 240, QImage::Format_RGB32));
    for (const FormCase& form : forms) {
        std::unique_ptr<QWidget> widget = form.open();
        const std::vector<std::string> problems = walkForm(*widget, form.laid_over);
        EXPECT_TRUE(problems.empty()) << form.form << ":\n" << joined(problems);
        widget->hide();
    }
}

}  // namespace
