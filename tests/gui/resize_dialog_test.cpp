// The resize dialog, offscreen: the boxes as the user types into them, the box that drives
// the other, the ratio, and 确 定 stretching the canvas as one undoable edit.
#include "imageproc/resize_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "support/editor_fixture.h"
#include "support/scripted_recording.h"

namespace {

using imageproc::ResizeDialog;

// Each test opens an editor through the fixture and builds a ResizeDialog on it; the tests read
// what the editor shows through shown() and the stop messages through dialogs.messages.
class ResizeDialogTest : public testing_support::EditorFixture {
  protected:
    // Clicks into a box (it gets the focus) and types text over its selected value.
    static void typeInto(ResizeDialog& dialog, QLineEdit* box, const QString& text) {
        // A dialog is shown only the first time, so typing into the same dialog twice in a row
        // does not show it again, and the wait for exposure lets the focus moves that follow reach
        // a real window.
        if (!dialog.isVisible()) {
            dialog.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        }
        QApplication::setActiveWindow(&dialog);
        // The focus goes to 按钮2 first, so giving it to the box is always a real focus change, even
        // when the box already had it. That change is what selects the value and makes that box
        // drive the other.
        dialog.findChild<QPushButton*>(QStringLiteral("按钮2"))->setFocus();
        box->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        // If the value were not all selected, the typed keys would add to the old value, and every
        // later expectation on the other box would fail.
        EXPECT_EQ(box->selectedText(), box->text());  // typing replaces the whole value
        QTest::keyClicks(box, text);
    }
    static void clickOk(ResizeDialog& dialog) {
        // Clicking the button by its object name goes through the same path as a user's click, and
        // the tests read the outcome from dialog.result().
        dialog.findChild<QPushButton*>(QStringLiteral("按钮1"))->click();
    }

    // 640 x 480 gives a ratio of 640 / 480, which the float AspectRatio holds as 1.3333334f and
    // the box shows as 1.333.
    const QImage picture = testing_support::colourfulPicture(640, 480);
};

TEST_F(ResizeDialogTest, OpensWithTheCanvasSizeAndRatio) {
    auto editor = openEditor(picture);
    ResizeDialog dialog(*editor);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("图片处理器---调整大小"));
    EXPECT_EQ(dialog.size(), QSize(315, 145));
    EXPECT_EQ(dialog.parentWidget(), nullptr);
    EXPECT_EQ(dialog.widthBox()->text(), QStringLiteral("640"));
    EXPECT_EQ(dialog.heightBox()->text(), QStringLiteral("480"));
    EXPECT_EQ(dialog.ratioBox()->text(), QStringLiteral("1.333"));
    // The stored ratio keeps its full float value, not the three decimals shown in the box, so
    // later sizes are worked out from 1.3333334f.
    EXPECT_EQ(dialog.AspectRatio(), 1.3333334f);
    EXPECT_TRUE(dialog.keepRatioBox()->isChecked());
    EXPECT_TRUE(dialog.ratioBox()->isEnabled());
    // At opening the width box drives, so a change to it rewrites the height until another box
    // takes the focus.
    EXPECT_TRUE(dialog.widthBoxDrives());
    EXPECT_FALSE(dialog.heightBoxDrives());
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("编辑框1")), dialog.widthBox());
    EXPECT_EQ(dialog.findChild<QCheckBox*>(QStringLiteral("选择框1")), dialog.keepRatioBox());

    // A 300 x 900 picture opens with its own height and the ratio shown as 0.333.
    auto tall = openEditor(testing_support::colourfulPicture(300, 900));
    ResizeDialog tall_dialog(*tall);
    EXPECT_EQ(tall_dialog.heightBox()->text(), QStringLiteral("900"));
    // 300 / 900 = 0.3333…, shown with three decimals.
    EXPECT_EQ(tall_dialog.ratioBox()->text(), QStringLiteral("0.333"));
}

TEST_F(ResizeDialogTest, TheFocusedBoxDrivesTheOtherThroughTheRatio) {
    auto editor = openEditor(picture);
    ResizeDialog dialog(*editor);
    typeInto(dialog, dialog.widthBox(), QStringLiteral("320"));
    EXPECT_EQ(dialog.heightBox()->text(), QStringLiteral("240"));  // 320 / 1.3333334, rounded
    typeInto(dialog, dialog.heightBox(), QStringLiteral("120"));
    EXPECT_TRUE(dialog.heightBoxDrives());
    EXPECT_EQ(dialog.widthBox()->text(), QStringLiteral("160"));
    EXPECT_EQ(dialog.ratioBox()->text(), QStringLiteral("1.333"));  // typing sizes keeps the ratio
    // A change of the box that does not drive rewrites nothing.
    dialog.widthBox()->setText(QStringLiteral("800"));
    // The change slot is called without a focus change, so the height box still drives and the
    // width change is ignored.
    dialog.OnWidthBoxChanged();
    EXPECT_EQ(dialog.heightBox()->text(), QStringLiteral("120"));
    // Calling the focus slot directly hands the drive back to the width box, so a height change is
    // now the one ignored.
    dialog.OnWidthBoxFocus();
    dialog.heightBox()->setText(QStringLiteral("300"));
    dialog.OnHeightBoxChanged();
    EXPECT_EQ(dialog.widthBox()->text(), QStringLiteral("800"));

    // A typed ratio keeps the width and changes the height.
    ResizeDialog by_ratio(*editor);
    // 640 / 2 = 320. While the ratio box has the focus, neither size box drives.
    typeInto(by_ratio, by_ratio.ratioBox(), QStringLiteral("2"));
    EXPECT_FALSE(by_ratio.widthBoxDrives());
    EXPECT_FALSE(by_ratio.heightBoxDrives());
    EXPECT_EQ(by_ratio.AspectRatio(), 2.0f);
    EXPECT_EQ(by_ratio.widthBox()->text(), QStringLiteral("640"));
    EXPECT_EQ(by_ratio.heightBox()->text(), QStringLiteral("320"));
}

TEST_F(ResizeDialogTest, TypingARatioBelowOnePassesThroughZeroWithoutHarm) {
    auto editor = openEditor(testing_support::colourfulPicture(300, 900));
    ResizeDialog dialog(*editor);
    // "0" and "0." are a ratio of 0: the height stays until a ratio can divide.
    typeInto(dialog, dialog.ratioBox(), QStringLiteral("0."));
    // "0." reads as a ratio of 0, and the height is not divided by it, so it stays at 900.
    EXPECT_EQ(dialog.AspectRatio(), 0.0f);
    EXPECT_EQ(dialog.heightBox()->text(), QStringLiteral("900"));
    // keyClicks adds to "0." without a new focus, so the box now holds "0.333".
    QTest::keyClicks(dialog.ratioBox(), QStringLiteral("333"));
    EXPECT_EQ(dialog.heightBox()->text(), QStringLiteral("901"));  // 300 / 0.333 = 900.9
    // Then typing a width at a ratio of 0 leaves the height alone as well.
    typeInto(dialog, dialog.ratioBox(), QStringLiteral("abc"));
    typeInto(dialog, dialog.widthBox(), QStringLiteral("50"));
    EXPECT_EQ(dialog.heightBox()->text(), QStringLiteral("901"));
}

TEST_F(ResizeDialogTest, WithoutTheRatioTheBoxesAreIndependent) {
    // Four flat quarters: stretched to 100 x 400, each fills its own quarter of the new size.
    const QRgb quarters[2][2] = {{0xFFC02010, 0xFF10C020}, {0xFF2010C0, 0xFFF0F0F0}};
    const QImage picture = testing_support::paintedPicture(
        640, 480, [&](int x, int y) { return quarters[y >= 240][x >= 320]; });
    auto editor = openEditor(picture);
    ResizeDialog dialog(*editor);
    // Unticking disables the ratio box and lets each size box change without touching the other.
    dialog.keepRatioBox()->click();
    EXPECT_FALSE(dialog.ratioBox()->isEnabled());
    typeInto(dialog, dialog.widthBox(), QStringLiteral("100"));
    typeInto(dialog, dialog.heightBox(), QStringLiteral("400"));
    EXPECT_EQ(dialog.widthBox()->text(), QStringLiteral("100"));
    EXPECT_EQ(dialog.heightBox()->text(), QStringLiteral("400"));
    // Ticking it again recomputes nothing until a box changes.
    dialog.keepRatioBox()->click();
    EXPECT_TRUE(dialog.ratioBox()->isEnabled());
    EXPECT_EQ(dialog.widthBox()->text(), QStringLiteral("100"));
    EXPECT_EQ(dialog.heightBox()->text(), QStringLiteral("400"));

    // It is unticked again before 确 定, so the 100 x 400 typed earlier is what gets applied.
    dialog.keepRatioBox()->click();
    clickOk(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(editor->canvas().size(), QSize(100, 400));
    // Away from the seams, where smoothing blends the quarters, every pixel is its quarter's.
    const QImage stretched = shown(*editor);
    ASSERT_EQ(stretched.size(), QSize(100, 400));
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 100; ++x) {
            // Pixels within 4 of the new seams at x = 50 and y = 200 are skipped, because
            // smoothing blends the quarters there.
            if (std::abs(x - 50) < 4 || std::abs(y - 200) < 4) continue;
            ASSERT_EQ(stretched.pixel(x, y), quarters[y >= 200][x >= 50]) << x << ", " << y;
        }
    }
}

TEST_F(ResizeDialogTest, OkStretchesTheCanvasAsOneUndoableEdit) {
    auto editor = openEditor(picture);
    editor->setWindowState(Qt::WindowNoState);
    editor->resize(816, 654);  // viewport 800 x 600
    editor->OnEditorSizeChanged();
    const platform::Bytes original = editor->canvas().bmpSnapshot();
    ResizeDialog dialog(*editor);
    typeInto(dialog, dialog.widthBox(), QStringLiteral("320"));
    clickOk(dialog);
    EXPECT_EQ(editor->canvas().size(), QSize(320, 240));
    // In the 800 x 600 viewport: (800 - 320) / 2 = 240 and (600 - 240) / 2 = 180.
    EXPECT_EQ(editor->canvas().pos(), QPoint(240, 180));  // centred again
    EXPECT_TRUE(editor->canvas().isVisibleTo(editor.get()));
    const imageproc::UndoState& undo = editor->undoState();
    EXPECT_EQ(undo.SizeChanged, 1);
    EXPECT_EQ(QSize(undo.SizeBeforeWidth, undo.SizeBeforeHeight), QSize(640, 480));
    EXPECT_EQ(QSize(undo.SizeAfterWidth, undo.SizeAfterHeight), QSize(320, 240));
    // The undo state keeps BMP snapshots of the canvas from before and after the stretch, and undo
    // and redo restore these.
    EXPECT_EQ(undo.UndoImage, original);
    EXPECT_EQ(undo.RedoImage, editor->canvas().bmpSnapshot());
    EXPECT_TRUE(undoEnabled(*editor));
    EXPECT_FALSE(redoEnabled(*editor));
    const QImage small = shown(*editor);

    editor->OnEditorToolbarClick(imageproc::kUndoButton);
    EXPECT_EQ(shown(*editor), picture.convertToFormat(QImage::Format_RGB32));
    // After undo the 640 x 480 canvas is centred again: (800 - 640) / 2 = 80 and (600 - 480) / 2 =
    // 60.
    EXPECT_EQ(editor->canvas().pos(), QPoint(80, 60));
    editor->OnEditorToolbarClick(imageproc::kRedoButton);
    EXPECT_EQ(shown(*editor), small);

    // The boxes as they opened: the same size again, still an edit that undo can take back.
    ResizeDialog unchanged(*editor);
    // 确 定 with the opening values still records a size change. Before and after are both 320 x
    // 240, so undoing it leaves that size.
    clickOk(unchanged);
    EXPECT_EQ(editor->canvas().size(), QSize(320, 240));
    EXPECT_EQ(shown(*editor), small);
    EXPECT_EQ(editor->undoState().SizeChanged, 1);
    editor->OnEditorToolbarClick(imageproc::kUndoButton);
    EXPECT_EQ(editor->canvas().size(), QSize(320, 240));

    // A fractional width is truncated.
    ResizeDialog fractional(*editor);
    fractional.keepRatioBox()->click();
    // With the ratio unticked, the height stays at 240. 320.9 is cut to 320, not rounded to 321.
    typeInto(fractional, fractional.widthBox(), QStringLiteral("320.9"));
    clickOk(fractional);
    EXPECT_EQ(editor->canvas().size(), QSize(320, 240));
}

TEST_F(ResizeDialogTest, SizesThatMakeNoPictureAreRefusedAndTheDialogStays) {
    auto editor = openEditor(picture);
    // These are a zero, a negative, a non-number, a side too long on its own, and a number past
    // any int.
    const QStringList widths = {QStringLiteral("0"), QStringLiteral("-5"), QStringLiteral("abc"),
                                QStringLiteral("20000"), QStringLiteral("9e99")};
    for (const QString& width : widths) {
        dialogs.messages.clear();
        ResizeDialog dialog(*editor);
        dialog.keepRatioBox()->click();
        typeInto(dialog, dialog.widthBox(), width);
        clickOk(dialog);
        ASSERT_EQ(dialogs.messages.size(), 1u) << width.toStdString();
        EXPECT_EQ(dialogs.messages[0].flags, platform::kMbIconStop);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(editor->canvas().size(), QSize(640, 480));
        EXPECT_FALSE(undoEnabled(*editor));
        // Each refused dialog stays open, so it is rejected before the next width is tried.
        dialog.reject();
    }
    // Past 40 million pixels in all, even with both sides allowed.
    dialogs.messages.clear();
    ResizeDialog dialog(*editor);
    // 16384 / 1.3333334 rounds to 12288, and 16384 x 12288 = 201,326,592 pixels, past the limit.
    typeInto(dialog, dialog.widthBox(), QStringLiteral("16384"));
    EXPECT_EQ(dialog.heightBox()->text(), QStringLiteral("12288"));
    clickOk(dialog);
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(editor->canvas().size(), QSize(640, 480));
}

TEST_F(ResizeDialogTest, CancelAndTheCloseButtonChangeNothing) {
    auto editor = openEditor(picture);
    // Making the picture negative gives undo something to take back, so the loop can check that
    // cancelling keeps undo on and records no size change.
    editor->OnEditorToolbarClick(imageproc::kNegativeButton);
    const QImage before = shown(*editor);
    // The first pass cancels with 按钮2 and the second closes the window frame; both must end in
    // Rejected.
    for (bool by_frame : {false, true}) {
        ResizeDialog dialog(*editor);
        typeInto(dialog, dialog.widthBox(), QStringLiteral("10"));
        if (by_frame) {
            dialog.close();
        } else {
            dialog.findChild<QPushButton*>(QStringLiteral("按钮2"))->click();
        }
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(shown(*editor), before);
        EXPECT_EQ(editor->undoState().SizeChanged, 0);
        EXPECT_TRUE(undoEnabled(*editor));
        EXPECT_FALSE(redoEnabled(*editor));
    }
}

TEST_F(ResizeDialogTest, TheEditorsButtonLoadsItModally) {
    auto editor = openEditor(picture);
    // When the editor opens its dialog modally, this script runs in place of the user. It sets
    // both boxes directly and accepts, and its return value is what the modal call returns.
    dialogs.modal_scripts.push_back([](QDialog& dialog) {
        auto& resize = dynamic_cast<ResizeDialog&>(dialog);
        resize.widthBox()->setText(QStringLiteral("64"));
        resize.heightBox()->setText(QStringLiteral("48"));
        resize.OnResizeOkClick();
        return resize.result();
    });
    // The resize button opens the dialog modally, so the canvas has already been stretched to 64 x
    // 48 when this call returns.
    editor->OnEditorToolbarClick(imageproc::kResizeButton);
    EXPECT_EQ(editor->canvas().size(), QSize(64, 48));
    EXPECT_TRUE(undoEnabled(*editor));
}

}  // namespace
