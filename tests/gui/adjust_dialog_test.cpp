// The adjust dialog, offscreen: the previews fitted to the picture, sliders, flips and turns
// on the after preview only, and 确 定 applying the page on view to the canvas as one edit.
#include "imageproc/adjust_dialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>

#include "imageproc/colour_routines.h"
#include "imageproc/rotations.h"
#include "support/editor_fixture.h"

namespace {

using imageproc::AdjustDialog;
namespace pixels = imageproc::pixels;

// Helpers that build the expected images without going through the dialog: a snapshot drawn as a
// panel's background, a snapshot after a pixel routine, a turned snapshot, and an image in RGB32
// for comparison with what the editor shows.
class AdjustDialogTest : public testing_support::EditorFixture {
  protected:
    // The picture a panel of the given size shows for a snapshot as its background.
    static QImage asBackground(const platform::Bytes& bmp, QSize panel_size) {
        // A throwaway canvas of the panel's size draws the snapshot as its background, the same
        // scaling the previews use, so comparisons need no tolerance.
        platform::Canvas panel;
        panel.setPanelSize(panel_size.width(), panel_size.height());
        panel.setBackgroundPictureBmp(bmp);
        return panel.image();
    }
    template <typename Routine>
    static QImage adjusted(const platform::Bytes& source, Routine&& routine) {
        // The routine works on a copy, so one source snapshot serves every case in a loop.
        platform::Bytes work = source;
        routine(pixels::Snapshot(work));
        return pictureOf(work);
    }
    static QImage turned(std::optional<platform::Bytes> bmp) {
        // A rotation that refuses gives an empty optional; the expectation records the failure and
        // a null image keeps the comparison failing instead of dereferencing nothing.
        EXPECT_TRUE(bmp.has_value());
        return bmp ? pictureOf(*bmp) : QImage();
    }
    static QImage rgb(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

    // 64x48 has the 4:3 shape of the 800x600 case, so its previews are also 160x120.
    const QImage picture = testing_support::colourfulPicture(64, 48);
};

TEST_F(AdjustDialogTest, PreviewsFitThePicturesShape) {
    // A preview keeps the picture's shape inside 160x160, offset by 2 and centred on the short
    // side: 800x600 gives 160x120 at y = 2 + (160 - 120) / 2 = 22; 161x160 gives a height of 159
    // at y = 2 + 1 / 2 = 2; 1000x3 gives 0.48 rows, kept at 1, at y = 2 + 159 / 2 = 81.
    struct Case {
        int width_px, height_px;
        QRect preview;
    } cases[] = {
        {800, 600, {2, 22, 160, 120}}, {600, 800, {22, 2, 120, 160}}, {500, 500, {2, 2, 160, 160}},
        {161, 160, {2, 2, 160, 159}},  {1000, 3, {2, 81, 160, 1}},  // kept one pixel thick
    };
    for (const Case& c : cases) {
        auto editor = openEditor(testing_support::colourfulPicture(c.width_px, c.height_px));
        AdjustDialog dialog(*editor, imageproc::kSaturationPage);
        EXPECT_EQ(dialog.beforePreview()->geometry(), c.preview)
            << c.width_px << "x" << c.height_px;
        EXPECT_EQ(dialog.afterPreview()->geometry(), c.preview);
        const QImage expected = asBackground(editor->canvas().bmpSnapshot(), c.preview.size());
        EXPECT_EQ(dialog.beforePreview()->image(), expected);
        EXPECT_EQ(dialog.afterPreview()->image(), expected);
    }
    // The rotation page keeps both previews square at the top-left of their boxes.
    auto editor = openEditor(testing_support::colourfulPicture(300, 200));
    // On the rotation page the picture is stretched to a 160x160 square instead of fitted, so a
    // turn keeps the preview's size.
    AdjustDialog dialog(*editor, imageproc::kRotatePage);
    EXPECT_EQ(dialog.beforePreview()->geometry(), QRect(0, 0, 160, 160));
    EXPECT_EQ(dialog.afterPreview()->geometry(), QRect(0, 0, 160, 160));
    EXPECT_EQ(dialog.afterPreview()->image(),
              asBackground(editor->canvas().bmpSnapshot(), {160, 160}));
}

TEST_F(AdjustDialogTest, FormTitlesAndClientSize) {
    auto editor = openEditor(picture);
    for (int page = 0; page < imageproc::kAdjustPageCount; ++page) {
        AdjustDialog dialog(*editor, page);
        EXPECT_EQ(dialog.size(), QSize(375, 320));
        EXPECT_EQ(dialog.pages()->currentIndex(), page);
        EXPECT_EQ(dialog.pages()->tabText(page), QString::number(page));
        EXPECT_EQ(dialog.windowTitle(), imageproc::adjustPageTitle(page));
        // Every page starts with no turn of the preview.
        EXPECT_EQ(dialog.state().PreviewAngle, 0);
    }
    EXPECT_EQ(imageproc::adjustPageTitle(0), QStringLiteral("图片处理器---饱和度调整"));
    EXPECT_EQ(imageproc::adjustPageTitle(7), QStringLiteral("图片处理器---蓝色调整"));
    // A page number out of range falls back to the first page.
    AdjustDialog out_of_range(*editor, 42);
    EXPECT_EQ(out_of_range.pages()->currentIndex(), 0);
    const char* sliders[] = {"饱和度滑块条", "亮度滑块条", "对比度滑块条",
                             "红色滑块条",   "绿色滑块条", "蓝色滑块条"};
    for (const char* name : sliders) {
        auto* slider = out_of_range.findChild<QSlider*>(QString::fromUtf8(name));
        ASSERT_NE(slider, nullptr) << name;
        // Every slider rests at 100 in a 0..200 range; the amount handed to a routine is the
        // position minus 100.
        EXPECT_EQ(slider->minimum(), 0);
        EXPECT_EQ(slider->maximum(), 200);
        EXPECT_EQ(slider->value(), 100);
        EXPECT_EQ(slider->pageStep(), 5);
    }
    for (const char* name : {"逆时针旋转按钮", "顺时针旋转按钮", "水平翻转按钮", "垂直翻转按钮"})
        EXPECT_FALSE(
            out_of_range.findChild<QPushButton*>(QString::fromUtf8(name))->icon().isNull());
}

TEST_F(AdjustDialogTest, SlidersShowTheirAmountAndAdjustTheAfterPreviewFromTheBeforePreview) {
    auto editor = openEditor(picture);
    AdjustDialog dialog(*editor, imageproc::kSaturationPage);
    const platform::Bytes before = dialog.beforePreview()->bmpSnapshot();
    // Position to amount, as each label shows: 160 gives 60, 0 gives -100, 105 gives 5, 30 gives
    // -70.
    struct Case {
        int page;
        int position;
        const char* label;
        std::function<void(pixels::Snapshot)> routine;
    } cases[] = {
        {imageproc::kSaturationPage, 160, "60", [](auto s) { pixels::adjustSaturation(s, 60); }},
        {imageproc::kBrightnessPage, 0, "-100", [](auto s) { pixels::adjustBrightness(s, -100); }},
        {imageproc::kContrastPage, 200, "100", [](auto s) { pixels::adjustContrast(s, 100); }},
        {imageproc::kRedPage, 105, "5",
         [](auto s) { pixels::adjustChannel(s, 5, imageproc::Channel::Red); }},
        {imageproc::kGreenPage, 100, "0",  // moved away and back: the clamp still applies
         [](auto s) { pixels::adjustChannel(s, 0, imageproc::Channel::Green); }},
        {imageproc::kBluePage, 30, "-70",
         [](auto s) { pixels::adjustChannel(s, -70, imageproc::Channel::Blue); }},
    };
    for (const Case& c : cases) {
        QSlider* slider = dialog.slider(c.page);
        // A slider already at 100 emits no change on being set to 100, so it is first moved to 99;
        // the preview must then still be the routine at amount 0, which for a channel clamps
        // rather than leaves the bytes.
        if (c.position == 100) slider->setValue(99);
        slider->setValue(c.position);
        EXPECT_EQ(dialog.sliderLabel(c.page)->text(), QString::fromUtf8(c.label));
        // Each case compares with the before snapshot adjusted by one routine alone, so the after
        // preview never accumulates earlier cases.
        EXPECT_EQ(dialog.afterPreview()->image(), adjusted(before, c.routine)) << c.page;
        EXPECT_EQ(dialog.beforePreview()->bmpSnapshot(), before);
    }
    // Nothing reached the canvas.
    EXPECT_EQ(shown(*editor), rgb(picture));
    // Sliders touch only the previews: the canvas is unchanged and no undo step exists.
    EXPECT_FALSE(undoEnabled(*editor));
}

TEST_F(AdjustDialogTest, PreviewAngleWrapsAtAFullTurn) {
    // Angles step by 90 and stay within -270..270, wrapping to 0 at a full turn: a left turn from
    // -270 gives 0 rather than -360, a right turn from 270 gives 0.
    const int rows[][3] = {
        // before, after 逆时针旋转按钮, after 顺时针旋转按钮
        {-270, 0, -180}, {-180, -270, -90}, {-90, -180, 0}, {0, -90, 90},
        {90, 0, 180},    {180, 90, 270},    {270, 180, 0},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(imageproc::angleAfterLeftTurn(row[0]), row[1]) << row[0];
        EXPECT_EQ(imageproc::angleAfterRightTurn(row[0]), row[2]) << row[0];
    }
}

// Three right turns take the angle 0, 90, 180, 270, which is the same picture as one left quarter
// turn; on 确 定 the 300x200 canvas becomes 200x300.
TEST_F(AdjustDialogTest, ThreeClockwiseTurnsApplyAQuarterTurnCounterClockwise) {
    auto editor = openEditor(testing_support::colourfulPicture(300, 200));
    const platform::Bytes original = editor->canvas().bmpSnapshot();
    AdjustDialog dialog(*editor, imageproc::kRotatePage);
    const platform::Bytes square = dialog.afterPreview()->bmpSnapshot();
    auto* clockwise = dialog.findChild<QPushButton*>(QStringLiteral("顺时针旋转按钮"));
    for (int i = 0; i < 3; ++i) clockwise->click();
    EXPECT_EQ(dialog.state().PreviewAngle, 270);
    EXPECT_EQ(dialog.afterPreview()->image(), turned(pixels::rotateLeft90(square)));
    EXPECT_EQ(dialog.afterPreview()->geometry(), QRect(0, 0, 160, 160));

    dialog.findChild<QPushButton*>(QStringLiteral("按钮1"))->click();  // 确 定
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(editor->canvas().size(), QSize(200, 300));
    EXPECT_EQ(shown(*editor), turned(pixels::rotateLeft90(original)));
    const imageproc::UndoState& undo = editor->undoState();
    // A quarter turn swaps the sides, so the undo state records both sizes and marks the size as
    // changed.
    EXPECT_EQ(QSize(undo.SizeBeforeWidth, undo.SizeBeforeHeight), QSize(300, 200));
    EXPECT_EQ(QSize(undo.SizeAfterWidth, undo.SizeAfterHeight), QSize(200, 300));
    EXPECT_EQ(undo.SizeChanged, 1);
    EXPECT_EQ(undo.UndoImage, original);
    EXPECT_EQ(undo.RedoImage, editor->canvas().bmpSnapshot());
    // The turned canvas is recentred in the viewport for its new size.
    EXPECT_EQ(editor->canvas().pos(),
              QPoint(imageproc::centredOffset(editor->viewport()->width(), 200),
                     imageproc::centredOffset(editor->viewport()->height(), 300)));
    EXPECT_TRUE(undoEnabled(*editor));
    EXPECT_FALSE(redoEnabled(*editor));
}

TEST_F(AdjustDialogTest, EveryNetTurnOfThePreviewIsWhatTheCanvasGets) {
    // The canvas gets the net angle: -270 is a right quarter turn, -90 a left one, 180 either way
    // a half turn that keeps the size, and a net 0 still records an edit that undo can take back.
    struct Case {
        int left_clicks, right_clicks;
        std::function<std::optional<platform::Bytes>(platform::ByteView)> expected;
        int size_changed;
    } cases[] = {
        {3, 0, pixels::rotateRight90, 1},  // -270
        {1, 0, pixels::rotateLeft90, 1},   // -90
        {0, 1, pixels::rotateRight90, 1},  // 90
        {2, 0, pixels::rotate180, 0},      // -180
        {0, 2, pixels::rotate180, 0},      // 180
        {4, 0, nullptr, 0},                // back to 0: unchanged, still an edit
        {1, 1, nullptr, 0},
    };
    for (const Case& c : cases) {
        auto editor = openEditor(picture);
        const platform::Bytes original = editor->canvas().bmpSnapshot();
        AdjustDialog dialog(*editor, imageproc::kRotatePage);
        for (int i = 0; i < c.left_clicks; ++i) dialog.OnRotateLeftClick();
        for (int i = 0; i < c.right_clicks; ++i) dialog.OnRotateRightClick();
        dialog.OnAdjustOkClick();
        const QImage expected = c.expected ? turned(c.expected(original)) : pictureOf(original);
        EXPECT_EQ(shown(*editor), expected)
            << c.left_clicks << " left, " << c.right_clicks << " right";
        EXPECT_EQ(editor->undoState().SizeChanged, c.size_changed);
        EXPECT_TRUE(undoEnabled(*editor));
        // Undo brings back the original picture in every case, unchanged ones included.
        editor->OnEditorToolbarClick(imageproc::kUndoButton);
        EXPECT_EQ(shown(*editor), rgb(picture));
    }
}

// Each flip toggles its own flag and the after preview; both flags on is the same picture as a
// half turn, so 确 定 applies it with the size unchanged.
TEST_F(AdjustDialogTest, FlipsToggleThePreviewAndBothMakeAHalfTurn) {
    auto editor = openEditor(picture);
    const platform::Bytes original = editor->canvas().bmpSnapshot();
    AdjustDialog dialog(*editor, imageproc::kFlipPage);
    const QImage preview = dialog.afterPreview()->image();
    auto* horizontal = dialog.findChild<QPushButton*>(QStringLiteral("水平翻转按钮"));
    auto* vertical = dialog.findChild<QPushButton*>(QStringLiteral("垂直翻转按钮"));
    horizontal->click();
    EXPECT_EQ(dialog.state().HorizontalFlipOn, 1);
    EXPECT_EQ(dialog.afterPreview()->image(), preview.mirrored(true, false));
    horizontal->click();
    EXPECT_EQ(dialog.state().HorizontalFlipOn, 0);
    EXPECT_EQ(dialog.afterPreview()->image(), preview);
    // The horizontal flag is off again here, so these two clicks leave both flags on.
    vertical->click();
    horizontal->click();
    EXPECT_EQ(dialog.state().VerticalFlipOn, 1);
    EXPECT_EQ(dialog.afterPreview()->image(), preview.mirrored(true, true));
    dialog.OnAdjustOkClick();
    EXPECT_EQ(shown(*editor), turned(pixels::rotate180(original)));
    EXPECT_EQ(editor->undoState().SizeChanged, 0);

    // One flag alone mirrors one way.
    auto one_way = openEditor(picture);
    AdjustDialog vertical_only(*one_way, imageproc::kFlipPage);
    // With the vertical flag alone the canvas mirrors top to bottom, not a half turn.
    vertical_only.OnVerticalFlipClick();
    vertical_only.OnAdjustOkClick();
    EXPECT_EQ(shown(*one_way), rgb(picture).mirrored(false, true));
}

TEST_F(AdjustDialogTest, OkAppliesThePageOnViewToTheWholeCanvas) {
    struct Case {
        // Amounts follow the position: 150 gives 50, 40 gives -60, 180 gives 80.
        int opened_on, applied_page, position;
        std::function<void(pixels::Snapshot)> routine;
    } cases[] = {
        // Opened on saturation, switched to brightness: brightness is applied.
        {imageproc::kSaturationPage, imageproc::kBrightnessPage, 150,
         [](auto s) { pixels::adjustBrightness(s, 50); }},
        {imageproc::kContrastPage, imageproc::kContrastPage, 40,
         [](auto s) { pixels::adjustContrast(s, -60); }},
        {imageproc::kSaturationPage, imageproc::kSaturationPage, 180,
         [](auto s) { pixels::adjustSaturation(s, 80); }},
        {imageproc::kGreenPage, imageproc::kGreenPage, 150,
         [](auto s) { pixels::adjustChannel(s, 50, imageproc::Channel::Green); }},
        // A channel page at 100 still clamps (the picture holds 0 and 255 bytes).
        {imageproc::kRedPage, imageproc::kRedPage, 100,
         [](auto s) { pixels::adjustChannel(s, 0, imageproc::Channel::Red); }},
        // Saturation, brightness and contrast at 100 change nothing (still an edit).
        {imageproc::kBrightnessPage, imageproc::kBrightnessPage, 100, [](auto) {}},
    };
    for (const Case& c : cases) {
        auto editor = openEditor(picture);
        const platform::Bytes original = editor->canvas().bmpSnapshot();
        AdjustDialog dialog(*editor, c.opened_on);
        // Only the page on view when 确 定 is pressed is applied, whichever page the dialog opened
        // on.
        dialog.pages()->setCurrentIndex(c.applied_page);
        dialog.slider(c.applied_page)->setValue(c.position);
        dialog.OnAdjustOkClick();
        EXPECT_EQ(shown(*editor), adjusted(original, c.routine)) << c.applied_page;
        EXPECT_EQ(editor->canvas().size(), picture.size());
        EXPECT_EQ(editor->undoState().UndoImage, original);
        EXPECT_EQ(editor->undoState().RedoImage, editor->canvas().bmpSnapshot());
        EXPECT_TRUE(undoEnabled(*editor));
    }
    // The red clamp did change this picture: it has red bytes of 0 and 255.
    EXPECT_NE(adjusted(platform::snapshotFromImage(picture),
                       [](auto s) { pixels::adjustChannel(s, 0, imageproc::Channel::Red); }),
              rgb(picture));
}

TEST_F(AdjustDialogTest, ASliderAfterAFlipOrATurnStartsAgainFromTheBeforePreview) {
    // An 80x60 picture gives 160x120 previews at (2, 22), as in the 800x600 case.
    auto editor = openEditor(testing_support::colourfulPicture(80, 60));  // previews 160 x 120
    AdjustDialog dialog(*editor, imageproc::kBrightnessPage);
    const platform::Bytes before = dialog.beforePreview()->bmpSnapshot();
    // The flip sets its flag, but the slider that follows recomputes the after preview from the
    // unflipped before snapshot.
    dialog.OnHorizontalFlipClick();
    dialog.slider(imageproc::kBrightnessPage)->setValue(130);
    EXPECT_EQ(dialog.afterPreview()->image(),
              adjusted(before, [](auto s) { pixels::adjustBrightness(s, 30); }));
    EXPECT_EQ(dialog.state().HorizontalFlipOn, 1);  // the flag keeps its value

    // A turn of the fitted preview exchanges its sides at the same place; a slider then shows
    // the before preview adjusted, squeezed into the turned panel.
    dialog.OnRotateRightClick();
    // The turn swaps the fitted preview's sides at the same top-left: 160x120 becomes 120x160.
    EXPECT_EQ(dialog.afterPreview()->geometry(), QRect(2, 22, 120, 160));
    // Contrast at 60 is -40; the adjusted before snapshot is drawn squeezed into the turned
    // 120x160 panel.
    dialog.slider(imageproc::kContrastPage)->setValue(60);
    platform::Bytes work = before;
    pixels::adjustContrast(work, -40);
    EXPECT_EQ(dialog.afterPreview()->image(), asBackground(work, {120, 160}));
    EXPECT_EQ(dialog.state().PreviewAngle, 90);

    // 确 定 on the brightness page applies brightness alone, to the full canvas.
    const platform::Bytes original = editor->canvas().bmpSnapshot();
    // The brightness slider still holds 130, so 确 定 applies +30 alone; the flip and the turn done
    // on other pages do not reach the canvas, which keeps its 80x60 size.
    dialog.pages()->setCurrentIndex(imageproc::kBrightnessPage);
    dialog.OnAdjustOkClick();
    EXPECT_EQ(shown(*editor), adjusted(original, [](auto s) { pixels::adjustBrightness(s, 30); }));
    EXPECT_EQ(editor->canvas().size(), QSize(80, 60));
}

// The editor starts with an undone negative, so undo is off and redo on; for each page, turns,
// flips and a slider move followed by 取 消 leave the picture, both undo images and both button
// states untouched.
TEST_F(AdjustDialogTest, CancelLeavesEverythingAsItWas) {
    auto editor = openEditor(picture);
    editor->OnEditorToolbarClick(imageproc::kNegativeButton);
    editor->OnEditorToolbarClick(imageproc::kUndoButton);  // Undone: 撤消 off, 重做 on
    const QImage before = shown(*editor);
    const imageproc::UndoState undo = editor->undoState();
    for (int page = 0; page < imageproc::kAdjustPageCount; ++page) {
        AdjustDialog dialog(*editor, page);
        dialog.OnRotateLeftClick();
        dialog.OnVerticalFlipClick();
        // slider(page) can be null, for pages that have no slider.
        if (dialog.slider(page)) dialog.slider(page)->setValue(3);
        dialog.findChild<QPushButton*>(QStringLiteral("按钮2"))->click();  // 取 消
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(shown(*editor), before) << page;
        EXPECT_EQ(editor->undoState().UndoImage, undo.UndoImage);
        EXPECT_EQ(editor->undoState().RedoImage, undo.RedoImage);
        EXPECT_FALSE(undoEnabled(*editor));
        EXPECT_TRUE(redoEnabled(*editor));
    }
}

// A 1000x3 picture gives a 160x1 preview; a left turn makes it 1x160, and saturation at position
// 0, amount -100, is still applied to the full canvas.
TEST_F(AdjustDialogTest, AOnePixelThickPreviewStillWorks) {
    auto editor = openEditor(testing_support::colourfulPicture(1000, 3));
    const platform::Bytes original = editor->canvas().bmpSnapshot();
    AdjustDialog dialog(*editor, imageproc::kSaturationPage);
    dialog.slider(imageproc::kSaturationPage)->setValue(0);
    dialog.OnRotateLeftClick();
    EXPECT_EQ(dialog.afterPreview()->size(), QSize(1, 160));
    dialog.OnAdjustOkClick();
    EXPECT_EQ(shown(*editor),
              adjusted(original, [](auto s) { pixels::adjustSaturation(s, -100); }));
}

}  // namespace

namespace {

// Each page holds exactly one group box, and its bottom edge lies two pixels above both buttons.
TEST_F(AdjustDialogTest, EachPagesGroupEndsTwoPixelsAboveTheButtons) {
    auto editor = openEditor(picture);
    for (int page = 0; page < imageproc::kAdjustPageCount; ++page) {
        AdjustDialog dialog(*editor, page);
        dialog.show();
        auto* tabs = dialog.findChild<QTabWidget*>(QStringLiteral("选择夹1"));
        ASSERT_NE(tabs, nullptr);
        QWidget* shown_page = tabs->currentWidget();
        ASSERT_NE(shown_page, nullptr);
        const QList<QGroupBox*> groups =
            shown_page->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly);
        ASSERT_EQ(groups.size(), 1) << page;
        // The group's last row of pixels, in the dialog's coordinates.
        const int group_bottom =
            groups[0]->mapTo(&dialog, QPoint(0, groups[0]->height() - 1)).y();
        for (const char* button : {"按钮1", "按钮2"}) {
            auto* pressed = dialog.findChild<QPushButton*>(QString::fromUtf8(button));
            ASSERT_NE(pressed, nullptr);
            // The gap is the button's top row minus the group's last row minus one: a group ending
            // on row 277 and a button at 280 give 280 - 277 - 1 = 2 free rows.
            EXPECT_EQ(pressed->y() - group_bottom - 1, 2) << "page " << page << " " << button;
        }
    }
}

}  // namespace
