// Scrolling a picture larger than its view, in the main window and in the image editor: the
// steps of the bars, the size of their handles and the mouse wheel (Shift: sideways).
#include <QApplication>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>

#include "capture/image_view.h"
#include "capture/wheel_scrolling.h"
#include "imageproc/image_editor_window.h"
#include "support/editor_fixture.h"

namespace {

using capture::ViewScrollBar;

// One turn of the wheel over widget, in QWheelEvent's eighths of a degree.
void turnWheel(QWidget* widget, QPoint angle_delta, Qt::KeyboardModifiers modifiers = {}) {
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), angle_delta, Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

// The length along the bar of one of its parts (the handle, the groove), as the style draws it.
int partLength(const ViewScrollBar& bar, QStyle::SubControl part) {
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    const QRect drawn = bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, part, &bar);
    return bar.orientation() == Qt::Horizontal ? drawn.width() : drawn.height();
}

// The two scrolled views under test, each seen through what it scrolls and where the wheel
// turns.
struct ScrolledView {
    const char* name;
    ViewScrollBar* h_bar;
    ViewScrollBar* v_bar;
    QWidget* viewport;
    QWidget* canvas;
};

class ViewScrollingTest : public testing_support::EditorFixture {
  protected:
    // The main window's view holding a picture of the given size, as a capture leaves it.
    ScrolledView mainView(QSize picture) {
        capture::ImageView& view = *window.imageView();
        view.mainCanvas()->setPanelSize(picture.width(), picture.height());
        view.resetScrollPositions();
        view.UpdateScrollRanges();
        return {"main window", view.horizontalBar(), view.verticalBar(), view.pictureBox(),
                view.mainCanvas()};
    }

    ScrolledView editorView(QSize picture) {
        editor = openEditor(testing_support::colourfulPicture(picture.width(), picture.height()));
        editor->setWindowState(Qt::WindowNoState);
        editor->resize(816, 454);  // a viewport of 800 x 400
        editor->OnEditorSizeChanged();
        editor->horizontalBar()->setPosition(0);
        editor->verticalBar()->setPosition(0);
        return {"editor", editor->horizontalBar(), editor->verticalBar(), editor->viewport(),
                &editor->canvas()};
    }

    std::unique_ptr<imageproc::ImageEditorWindow> editor;
};

TEST_F(ViewScrollingTest, AStepIsTwentyPixelsAPageIsTheVisibleSizeAndTheHandleShowsIt) {
    for (const ScrolledView& view : {mainView({1920, 1080}), editorView({1920, 1080})}) {
        SCOPED_TRACE(view.name);
        const QSize visible = view.viewport->size();
        EXPECT_EQ(view.h_bar->singleStep(), 20);
        EXPECT_EQ(view.v_bar->singleStep(), 20);
        EXPECT_EQ(view.h_bar->pageStep(), visible.width());
        EXPECT_EQ(view.v_bar->pageStep(), visible.height());

        // The handle takes the visible share of the groove (Qt rounds to whole pixels).
        for (const auto& [bar, visible_px, picture_px] :
             {std::tuple{view.h_bar, visible.width(), 1920},
              std::tuple{view.v_bar, visible.height(), 1080}}) {
            const double share = visible_px / (picture_px + 3.0);
            EXPECT_NEAR(partLength(*bar, QStyle::SC_ScrollBarSlider),
                        share * partLength(*bar, QStyle::SC_ScrollBarGroove), 2.0);
        }

        // Arrows and the groove move the picture by a step and by a page.
        const int top = view.canvas->y();
        view.v_bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        EXPECT_EQ(view.canvas->y(), top - 20);
        view.v_bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        EXPECT_EQ(view.canvas->y(), top - 20 - visible.height());
        view.v_bar->triggerAction(QAbstractSlider::SliderToMaximum);
        EXPECT_EQ(view.canvas->y() + 1080, visible.height() - 3);
    }
}

TEST_F(ViewScrollingTest, TheWheelScrollsDownAndUpAndWithShiftSideways) {
    const int notch_px = QApplication::wheelScrollLines() * 20;
    for (const ScrolledView& view : {mainView({1920, 1080}), editorView({1920, 1080})}) {
        SCOPED_TRACE(view.name);
        // Over the picture and over the view around it alike.
        turnWheel(view.canvas, {0, -120});
        EXPECT_EQ(view.v_bar->position(), notch_px);
        EXPECT_EQ(view.canvas->y(), -notch_px);
        turnWheel(view.viewport, {0, -240});
        EXPECT_EQ(view.v_bar->position(), 3 * notch_px);
        turnWheel(view.canvas, {0, 120});
        EXPECT_EQ(view.v_bar->position(), 2 * notch_px);
        EXPECT_EQ(view.h_bar->position(), 0);

        // Shift turns the wheel sideways; a sideways wheel needs no Shift.
        turnWheel(view.canvas, {0, -120}, Qt::ShiftModifier);
        EXPECT_EQ(view.h_bar->position(), notch_px);
        EXPECT_EQ(view.canvas->x(), -notch_px);
        EXPECT_EQ(view.v_bar->position(), 2 * notch_px);
        turnWheel(view.viewport, {-120, 0});
        EXPECT_EQ(view.h_bar->position(), 2 * notch_px);

        // A fine wheel's part-notches add up to the same distance.
        for (int i = 0; i < 8; ++i) turnWheel(view.canvas, {0, -15});
        EXPECT_EQ(view.v_bar->position(), 3 * notch_px);

        // The bars stop at their ends.
        for (int i = 0; i < 100; ++i) turnWheel(view.canvas, {0, 120});
        EXPECT_EQ(view.v_bar->position(), 0);
        EXPECT_EQ(view.canvas->y(), 0);
    }
}

TEST_F(ViewScrollingTest, TheWheelLeavesAPictureThatFitsWhereItIs) {
    ScrolledView view = mainView({100, 80});
    turnWheel(view.canvas, {0, -120});
    turnWheel(view.canvas, {0, -120}, Qt::ShiftModifier);
    EXPECT_EQ(view.canvas->pos(), QPoint(0, 0));
}

}  // namespace
