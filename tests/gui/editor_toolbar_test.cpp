// The editor's toolbar as the start-up skin dresses it: the arrow of 饱和度 and the overflow
// button are drawn in the skin's colours, and the overflow menu stays inside the window.
#include "imageproc/editor_toolbar.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "support/editor_fixture.h"

namespace {

// Pixels of a widget, within area (in its coordinates), darker than the given grey, as its
// window shows them (a tool button draws on its toolbar's background).
int darkPixels(QWidget& widget, const QRect& area, int below_grey) {
    QWidget& window = *widget.window();
    const QImage picture =
        window.grab(area.translated(widget.mapTo(&window, QPoint(0, 0)))).toImage();
    int dark = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) < below_grey) ++dark;
    return dark;
}

class EditorToolbarTest : public testing_support::EditorFixture {
  protected:
    // The editor at a width of its own rather than maximised.
    std::unique_ptr<imageproc::ImageEditorWindow> editorAt(int width_px) {
        auto editor = openEditor(QImage(64, 48, QImage::Format_RGB32));
        editor->setWindowState(Qt::WindowNoState);
        editor->resize(width_px, 570);
        editor->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        return editor;
    }
};

TEST_F(EditorToolbarTest, TheArrowOfSaturationIsAnArrowNotABlock) {
    auto editor = editorAt(800);
    imageproc::DropDownToolButton& button = *editor->toolbar().saturation_button;
    const QRect arrow = button.arrowRect();
    ASSERT_GE(arrow.width() * arrow.height(), 100);
    // The light skin's arrow is a small dark glyph on the bar's colour.
    EXPECT_LT(darkPixels(button, arrow, 64), arrow.width() * arrow.height() / 5);
}

TEST_F(EditorToolbarTest, TheOverflowButtonShowsItsChevronAndItsMenuStaysInTheWindow) {
    auto editor = editorAt(420);
    QToolBar& bar = *editor->toolbar().bar;
    auto* overflow = bar.findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_NE(overflow, nullptr);
    ASSERT_TRUE(overflow->isVisible());
    // Qt's chevron (8 x 5 pixels) drawn whole, not squeezed into a dash.
    EXPECT_GE(darkPixels(*overflow, overflow->rect(), 160), 10);

    QRect menu_area;
    QTimer::singleShot(0, [&] {
        if (QWidget* menu = QApplication::activePopupWidget()) {
            menu_area = menu->geometry();
            menu->close();
        }
    });
    QTest::mouseClick(overflow, Qt::LeftButton);
    ASSERT_FALSE(menu_area.isNull());
    const QRect window_area(editor->mapToGlobal(QPoint(0, 0)), editor->size());
    EXPECT_LE(menu_area.right(), window_area.right());
    EXPECT_GE(menu_area.left(), window_area.left());
}

}  // namespace
