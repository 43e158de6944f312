// The image editor window, offscreen: how the main window opens it, the no-picture rule, the
// canvas centred in its viewport and scrolled, the negative and a turn with single-level undo
// and redo, the toolbar and the dialogs it opens. (Files: editor_files_test.cpp.)
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

#include "capture/image_view.h"
#include "imageproc/adjust_dialog.h"
#include "imageproc/image_editor_window.h"
#include "imageproc/image_processor.h"
#include "imageproc/resize_dialog.h"
#include "support/editor_fixture.h"

namespace {

using imageproc::ImageEditorWindow;

// The EditorFixture base supplies openEditor, shown, undoEnabled and the recorded dialogs used by
// every test here.
class ImageEditorTest : public testing_support::EditorFixture {
  protected:
    // Lays the editor out for a client area of the given size, as a size change does.
    static void layOut(ImageEditorWindow& editor, int client_width_px, int client_height_px) {
        // The maximised state is cleared first so that resize takes effect. The size-change
        // handler is then called directly so that layout happens at once.
        editor.setWindowState(Qt::WindowNoState);
        editor.resize(client_width_px, client_height_px);
        editor.OnEditorSizeChanged();
    }

    // The editor shows RGB32 images, so the copy is converted first. invertPixels in its default
    // mode inverts the colour channels and leaves alpha alone.
    static QImage inverted(QImage image) {
        image = image.convertToFormat(QImage::Format_RGB32);
        image.invertPixels();
        return image;
    }

    const QImage picture = testing_support::colourfulPicture(45, 31);
};

TEST_F(ImageEditorTest, OpensModallyOverTheMainWindowOnACopyOfItsPicture) {
    main_canvas.setImage(picture);
    bool scripted = false;
    dialogs.modal_scripts.push_back([&](QDialog& dialog) {
        scripted = true;
        // qobject_cast from QDialog& succeeds only if the modal dialog opened by the menu handler
        // is the editor. The null check returns 0 so that a failure cannot dereference null.
        auto* editor = qobject_cast<ImageEditorWindow*>(&dialog);
        EXPECT_NE(editor, nullptr);
        if (!editor) return 0;
        EXPECT_EQ(editor->parentWidget(), &window);
        EXPECT_EQ(editor->windowTitle(), QStringLiteral("青禾影匠---图片处理器"));
        EXPECT_TRUE(editor->windowState() & Qt::WindowMaximized);
        EXPECT_EQ(shown(*editor), picture.convertToFormat(QImage::Format_RGB32));
        // The undo slot starts as a BMP snapshot of the main canvas and the redo slot empty, so
        // both buttons start disabled.
        EXPECT_EQ(editor->undoState().UndoImage, main_canvas.bmpSnapshot());
        EXPECT_TRUE(editor->undoState().RedoImage.empty());
        EXPECT_FALSE(undoEnabled(*editor));
        EXPECT_FALSE(redoEnabled(*editor));
        // Edits stay in the editor.
        editor->OnEditorToolbarClick(imageproc::kNegativeButton);
        editor->OnEditorToolbarClick(imageproc::kExitButton);
        return editor->result();
    });
    imageproc::OnMenuImageProcessor(&window, main_canvas);
    EXPECT_TRUE(scripted);
    EXPECT_EQ(dialogs.modal_dialogs, std::vector<QString>{QStringLiteral("ImageEditorWindow")});
    // The main canvas is unchanged after the negative: the editor worked on its own copy.
    EXPECT_EQ(main_canvas.image(), picture.convertToFormat(QImage::Format_RGB32));

    // Shown for real, it comes up maximised with the picture centred in the viewport.
    window.move(300, 200);  // away from where the form puts the editor
    auto editor = openEditor(picture);
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    EXPECT_TRUE(editor->isMaximized());
    const QFrame* viewport = editor->viewport();
    // The viewport leaves 38 px at the top for the toolbar and 16 px at the right and bottom for
    // the scroll bars.
    EXPECT_EQ(viewport->geometry(), QRect(0, 38, editor->width() - 16, editor->height() - 38 - 16));
    EXPECT_EQ(editor->canvas().pos(), QPoint(imageproc::centredOffset(viewport->width(), 45),
                                             imageproc::centredOffset(viewport->height(), 31)));
    // Un-maximised, it has the form's place and size, not a place centred over its owner.
    editor->showNormal();
    // qWaitFor is used because the window system applies showNormal asynchronously. 800 x 570 is
    // the form's size.
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor->size() == QSize(800, 570); }, 1000));
    EXPECT_EQ(editor->pos(), QPoint(50, 50));  // the frame's outer corner
    // Escape does not close the window; 退出 does.
    QTest::keyClick(editor.get(), Qt::Key_Escape);
    EXPECT_TRUE(editor->isVisible());
    editor->OnEditorToolbarClick(imageproc::kExitButton);
    EXPECT_FALSE(editor->isVisible());
}

TEST_F(ImageEditorTest, WithoutAPictureEveryEditingActionSaysSoAndStops) {
    // A 2 x 2 canvas stands for no picture: the undo slot stays empty and the editing actions
    // refuse.
    auto editor = openEditorWithout(2, 2);
    EXPECT_EQ(editor->canvas().size(), QSize(2, 2));
    EXPECT_TRUE(editor->undoState().UndoImage.empty());
    const int editing[] = {imageproc::kSaveAsButton,     imageproc::kResizeButton,
                           imageproc::kRotateButton,     imageproc::kFlipButton,
                           imageproc::kNegativeButton,   imageproc::kSaturationButton,
                           imageproc::kBrightnessButton, imageproc::kContrastButton};
    for (int position : editing) editor->OnEditorToolbarClick(position);
    editor->OnEditorToolbarDropDown();
    // Each of the eight buttons and the drop-down arrow gives exactly one message, nine in all.
    ASSERT_EQ(dialogs.messages.size(), std::size(editing) + 1);
    for (const testing_support::ShownMessage& message : dialogs.messages) {
        EXPECT_EQ(message.text, QStringLiteral("没有需要处理的图片,请先打开一幅图片！"));
        EXPECT_EQ(message.flags, platform::kMbIconInformation);
        EXPECT_TRUE(message.title.isEmpty());
    }
    EXPECT_FALSE(editor->toolbar().colour_menu->isVisible());
    EXPECT_TRUE(dialogs.modal_dialogs.empty());
    EXPECT_TRUE(dialogs.file_requests.empty());
    EXPECT_FALSE(undoEnabled(*editor));
    // Separators and positions outside the toolbar do nothing.
    for (int position : {2, 5, 9, 14, 16, -1}) editor->OnEditorToolbarClick(position);
    EXPECT_EQ(dialogs.messages.size(), std::size(editing) + 1);

    // 打开 runs no test.
    editor->OnEditorToolbarClick(imageproc::kOpenButton);
    EXPECT_EQ(dialogs.file_requests.size(), 1u);

    // A thin picture (1 x 100) is not copied, but the blank canvas counts as a picture.
    dialogs.messages.clear();
    // A 1-pixel-wide picture is not copied, so the editor shows a blank 1 x 100 canvas that still
    // counts as a picture.
    auto thin = openEditor(testing_support::colourfulPicture(1, 100));
    EXPECT_EQ(thin->canvas().size(), QSize(1, 100));
    EXPECT_TRUE(thin->undoState().UndoImage.empty());
    // Blank is the canvas's background colour in every pixel.
    QImage blank(1, 100, QImage::Format_RGB32);
    blank.fill(qRgb(0, 96, 192));
    EXPECT_EQ(shown(*thin), blank);
    thin->OnEditorToolbarClick(imageproc::kNegativeButton);
    EXPECT_TRUE(dialogs.messages.empty());
    // Negative of the blank: 255 - 0 = 255, 255 - 96 = 159 and 255 - 192 = 63.
    blank.fill(qRgb(255, 159, 63));
    EXPECT_EQ(shown(*thin), blank);
}

TEST_F(ImageEditorTest, CanvasIsCentredAndScrollsOnlyWhereItIsLarger) {
    auto editor = openEditor(testing_support::colourfulPicture(1500, 400));
    auto* h_bar = editor->horizontalBar();
    auto* v_bar = editor->verticalBar();
    // Viewport 1000 x 600 (client 1016 x 654).
    layOut(*editor, 1016, 654);
    EXPECT_EQ(editor->viewport()->size(), QSize(1000, 600));
    EXPECT_EQ(editor->canvas().pos(), QPoint(-250, 100));
    // Bar maximum is canvas - viewport + 3: 1500 - 1000 + 3 = 503 horizontally and 400 - 600 + 3 =
    // -197 vertically. The position is minus the canvas offset, 250.
    EXPECT_EQ(h_bar->maximumPosition(), 503);
    EXPECT_EQ(h_bar->position(), 250);
    EXPECT_EQ(v_bar->maximumPosition(), -197);
    EXPECT_EQ(v_bar->position(), 0);  // -100 held at the bar's minimum
    EXPECT_EQ(h_bar->geometry(), QRect(0, 654 - 16, 1000, 16));
    EXPECT_EQ(v_bar->geometry(), QRect(1016 - 16, 38, 16, 600));

    // Scrolling shows the left edge at 0 and 3 pixels of viewport past the right edge at the
    // maximum; the vertical bar cannot move a canvas that fits.
    h_bar->setValue(0);
    EXPECT_EQ(editor->canvas().x(), 0);
    // At 503 the canvas x is -503, so its right edge sits at 997, 3 pixels short of the viewport's
    // 1000.
    h_bar->setValue(503);
    EXPECT_EQ(editor->canvas().x() + 1500, 1000 - 3);
    // The vertical handler leaves y at 100 because the bar cannot move a canvas that fits.
    editor->OnEditorVScroll();
    EXPECT_EQ(editor->canvas().y(), 100);

    // A size change centres the canvas again: viewport 1001 wide gives trunc(500.5 - 750).
    layOut(*editor, 1017, 654);
    EXPECT_EQ(editor->canvas().pos(), QPoint(-249, 100));
    EXPECT_EQ(h_bar->position(), 249);

    // A minimised window's empty client area gives an empty viewport, no negative sizes.
    layOut(*editor, 0, 0);
    EXPECT_EQ(editor->viewport()->size(), QSize(0, 0));
    EXPECT_EQ(editor->canvas().pos(), QPoint(-750, -200));
}

TEST_F(ImageEditorTest, NegativeWithSingleLevelUndoAndRedo) {
    auto editor = openEditor(picture);
    const QImage original = picture.convertToFormat(QImage::Format_RGB32);
    const platform::Bytes before = editor->canvas().bmpSnapshot();

    editor->OnEditorToolbarClick(imageproc::kNegativeButton);
    EXPECT_EQ(shown(*editor), inverted(original));
    // Undo holds the picture before the edit and redo the picture after it. SizeChanged stays 0
    // because a negative keeps the size.
    EXPECT_EQ(editor->undoState().UndoImage, before);
    EXPECT_EQ(editor->undoState().RedoImage, editor->canvas().bmpSnapshot());
    EXPECT_EQ(editor->undoState().SizeChanged, 0);
    EXPECT_TRUE(undoEnabled(*editor));
    EXPECT_FALSE(redoEnabled(*editor));

    // Two rounds show that undo and redo swap between the same two images any number of times.
    for (int round = 0; round < 2; ++round) {
        editor->OnEditorToolbarClick(imageproc::kUndoButton);
        EXPECT_EQ(shown(*editor), original);
        EXPECT_FALSE(undoEnabled(*editor));
        EXPECT_TRUE(redoEnabled(*editor));
        editor->OnEditorToolbarClick(imageproc::kRedoButton);
        EXPECT_EQ(shown(*editor), inverted(original));
        EXPECT_TRUE(undoEnabled(*editor));
        EXPECT_FALSE(redoEnabled(*editor));
    }

    // An edit in the undone state: the undone edit cannot come back.
    editor->OnEditorToolbarClick(imageproc::kUndoButton);
    // A new edit made after an undo replaces both slots, so redo is disabled and the undone edit
    // is gone.
    editor->OnEditorToolbarClick(imageproc::kNegativeButton);
    EXPECT_EQ(shown(*editor), inverted(original));
    EXPECT_TRUE(undoEnabled(*editor));
    EXPECT_FALSE(redoEnabled(*editor));
    editor->OnEditorToolbarClick(imageproc::kUndoButton);
    EXPECT_EQ(shown(*editor), original);

    // A new editor starts fresh from the main window's picture.
    auto again = openEditor(picture);
    EXPECT_EQ(shown(*again), original);
    EXPECT_FALSE(undoEnabled(*again));
    EXPECT_TRUE(again->undoState().RedoImage.empty());
}

TEST_F(ImageEditorTest, QuarterTurnUndoesAndRedoesWithItsSize) {
    const QImage wide = testing_support::colourfulPicture(200, 100);
    auto editor = openEditor(wide);
    // Client 816 x 654 gives an 800 x 600 viewport, used for the centring positions below.
    layOut(*editor, 816, 654);
    dialogs.modal_scripts.push_back([](QDialog& dialog) {
        auto& adjust = dynamic_cast<imageproc::AdjustDialog&>(dialog);
        adjust.OnRotateRightClick();
        adjust.OnAdjustOkClick();
        return adjust.result();
    });
    editor->OnEditorToolbarClick(imageproc::kRotateButton);
    // QTransform::rotate(90) turns clockwise in Qt's y-down coordinates, matching the dialog's
    // right turn.
    const QImage turned =
        wide.convertToFormat(QImage::Format_RGB32).transformed(QTransform().rotate(90));
    EXPECT_EQ(shown(*editor), turned);
    const imageproc::UndoState& undo = editor->undoState();
    EXPECT_EQ(undo.SizeChanged, 1);
    EXPECT_EQ(QSize(undo.SizeBeforeWidth, undo.SizeBeforeHeight), QSize(200, 100));
    EXPECT_EQ(QSize(undo.SizeAfterWidth, undo.SizeAfterHeight), QSize(100, 200));
    for (int round = 0; round < 2; ++round) {
        editor->OnEditorToolbarClick(imageproc::kUndoButton);
        EXPECT_EQ(shown(*editor), wide.convertToFormat(QImage::Format_RGB32));
        // Centring the 200 x 100 picture gives (800 - 200) / 2 = 300 and (600 - 100) / 2 = 250.
        // The turned 100 x 200 picture gives 350 and 200.
        EXPECT_EQ(editor->canvas().pos(), QPoint(300, 250));  // centred in 800 x 600
        editor->OnEditorToolbarClick(imageproc::kRedoButton);
        EXPECT_EQ(shown(*editor), turned);
        EXPECT_EQ(editor->canvas().pos(), QPoint(350, 200));
    }
}

TEST_F(ImageEditorTest, ButtonsOpenTheDialogsOnTheirPages) {
    auto editor = openEditor(picture);
    struct Case {
        int position;
        int page;
    } cases[] = {
        {imageproc::kRotateButton, imageproc::kRotatePage},
        {imageproc::kFlipButton, imageproc::kFlipPage},
        {imageproc::kSaturationButton, imageproc::kSaturationPage},
        {imageproc::kBrightnessButton, imageproc::kBrightnessPage},
        {imageproc::kContrastButton, imageproc::kContrastPage},
    };
    for (const Case& c : cases) {
        int page = -1;
        QWidget* owner = nullptr;
        // Each script records the page and the owner, then cancels, so no edit is made and the
        // undo state stays empty.
        dialogs.modal_scripts.push_back([&](QDialog& dialog) {
            auto& adjust = dynamic_cast<imageproc::AdjustDialog&>(dialog);
            page = adjust.pages()->currentIndex();
            owner = adjust.parentWidget();
            adjust.OnAdjustCancelClick();
            return adjust.result();
        });
        editor->OnEditorToolbarClick(c.position);
        EXPECT_EQ(page, c.page) << c.position;
        EXPECT_EQ(owner, editor.get());
    }
    // This starts as non-null, so a null afterwards proves the resize dialog really has no parent.
    QWidget* resize_owner = editor.get();
    dialogs.modal_scripts.push_back([&](QDialog& dialog) {
        resize_owner = dialog.parentWidget();
        return 0;
    });
    editor->OnEditorToolbarClick(imageproc::kResizeButton);
    EXPECT_EQ(resize_owner, nullptr);  // loaded with no owner
    EXPECT_EQ(dialogs.modal_dialogs.back(), QStringLiteral("ResizeDialog"));
    // A dialog closed without 确 定 leaves the undo state alone.
    EXPECT_FALSE(undoEnabled(*editor));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ImageEditorTest, SaturationArrowPopsUpTheColourMenu) {
    auto editor = openEditor(picture);
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    imageproc::DropDownToolButton* button = editor->toolbar().saturation_button;
    QMenu* menu = editor->toolbar().colour_menu;

    // The main part of the button opens the saturation page; the arrow only shows the menu.
    int opened_page = -1;
    dialogs.modal_scripts.push_back([&](QDialog& dialog) {
        opened_page = dynamic_cast<imageproc::AdjustDialog&>(dialog).pages()->currentIndex();
        return 0;
    });
    // A click at x = 5, mid-height, lands on the main part of the button and opens the saturation
    // page.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, button->height() / 2));
    EXPECT_EQ(opened_page, imageproc::kSaturationPage);
    // A press in the arrow rectangle shows the colour menu without opening any dialog.
    QTest::mousePress(button, Qt::LeftButton, {}, button->arrowRect().center());
    EXPECT_TRUE(menu->isVisible());
    menu->hide();

    const std::pair<QAction*, int> items[] = {
        {editor->toolbar().red_item, imageproc::kRedPage},
        {editor->toolbar().green_item, imageproc::kGreenPage},
        {editor->toolbar().blue_item, imageproc::kBluePage},
    };
    for (const auto& [item, page] : items) {
        QString title;
        // Each colour item opens the adjust dialog on its own page, with that page's title.
        dialogs.modal_scripts.push_back([&](QDialog& dialog) {
            opened_page = dynamic_cast<imageproc::AdjustDialog&>(dialog).pages()->currentIndex();
            title = dialog.windowTitle();
            return 0;
        });
        item->trigger();
        EXPECT_EQ(opened_page, page);
        EXPECT_EQ(title, imageproc::adjustPageTitle(page));
    }
    EXPECT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("红色调整"));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ImageEditorTest, ToolbarAsTheFormGivesIt) {
    auto editor = openEditor(picture);
    const QToolBar* bar = editor->findChild<QToolBar*>(QStringLiteral("工具条1"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->actions().size(), imageproc::kEditorToolbarPositions);
    const std::pair<int, const char*> buttons[] = {
        {0, "打开"}, {1, "另存为"}, {3, "撤消"},    {4, "重做"},  {6, "调整大小"}, {7, "旋转"},
        {8, "翻转"}, {10, "底片"},  {11, "饱和度"}, {12, "亮度"}, {13, "对比度"},  {15, "退出"},
    };
    for (const auto& [position, caption] : buttons) {
        QAction* action = editor->toolbarPosition(position);
        EXPECT_EQ(bar->actions().at(position), action);
        // The saturation position is a custom drop-down button, so its caption and icon are read
        // from the button rather than from the action.
        const QString text = position == imageproc::kSaturationButton
                                 ? editor->toolbar().saturation_button->text()
                                 : action->text();
        EXPECT_EQ(text, QString::fromUtf8(caption)) << position;
        const QIcon icon = position == imageproc::kSaturationButton
                               ? editor->toolbar().saturation_button->icon()
                               : action->icon();
        EXPECT_FALSE(icon.isNull()) << position;
    }
    for (int separator : {2, 5, 9, 14})
        EXPECT_TRUE(editor->toolbarPosition(separator)->isSeparator());
    // The canvas, found by name, is the same object the editor exposes, and both scroll bars are
    // named children.
    EXPECT_EQ(editor->findChild<platform::Canvas*>(QStringLiteral("画板1")), &editor->canvas());
    EXPECT_NE(editor->findChild<QScrollBar*>(QStringLiteral("横向滚动条1")), nullptr);
    EXPECT_NE(editor->findChild<QScrollBar*>(QStringLiteral("纵向滚动条1")), nullptr);
}

}  // namespace
