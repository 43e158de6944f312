// The main window offscreen: layout, scroll ranges, clearing, hot keys and exit.
#include "shell/main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include "capture/image_view.h"
#include "platform/services.h"
#include "support/scripted_dialogs.h"
#include "support/test_folders.h"

namespace {

// Each test gets its own fake hot keys, a screen source built on a 64x48 image, scripted dialogs
// and a program folder. They are fixture members, so they outlive every MainWindow made in a test
// body and the installed services can point at them.
class MainWindowTest : public ::testing::Test {
  protected:
    // Installed before any MainWindow exists, since the window registers its hot keys while it is
    // being constructed; the hot-key tests check them right after construction.
    void SetUp() override { platform::setServices({&hot_keys, &screen}); }
    // Clears the service pointers before the fixture's members are destroyed, so nothing can reach
    // a fake that is already gone.
    void TearDown() override { platform::setServices({}); }

    platform::FakeHotKeys hot_keys;
    platform::FakeScreenSource screen{QImage(64, 48, QImage::Format_RGB32)};
    // Records each message box in messages and answers it from message_answers, as the tests below
    // read and set them.
    testing_support::ScriptedDialogs dialogs;
    testing_support::ProgramFolder program;  // the folders and the skin library go here
};

// Before it is shown, the client area is 545 high. The picture box starts under a 42-pixel band at
// the top and leaves 16 pixels on the right and at the bottom for the bars, so it is client width
// - 16 wide and 545 - 42 - 16 = 487 high. The horizontal bar fills the bottom strip under it and
// the vertical bar the right strip beside it.
TEST_F(MainWindowTest, ClientAreaIs545HighAndLaidOutBeforeItIsSeen) {
    shell::MainWindow window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("青禾影匠   "));
    EXPECT_EQ(window.client()->height(), 545);
    const QLabel* view = window.imageView()->pictureBox();
    EXPECT_EQ(view->geometry(), QRect(0, 42, window.client()->width() - 16, 545 - 42 - 16));
    EXPECT_EQ(window.imageView()->horizontalBar()->geometry(),
              QRect(0, 545 - 16, view->width(), 16));
    EXPECT_EQ(window.imageView()->verticalBar()->geometry(),
              QRect(window.client()->width() - 16, 42, 16, view->height()));
    // A fresh canvas is 2x2, and IsCanvasEmpty counts that size as empty.
    EXPECT_EQ(window.imageView()->mainCanvas()->size(), QSize(2, 2));
    EXPECT_TRUE(window.imageView()->IsCanvasEmpty());
    // Each control carries its form name, so tools and tests can find it.
    for (const char* name :
         {"工具条1", "外形框1", "图片框1", "画板1", "横向滚动条1", "纵向滚动条1"})
        EXPECT_NE(window.findChild<QWidget*>(QString::fromUtf8(name)), nullptr) << name;
}

// On each axis the bar maximum is the canvas extent minus the viewport extent plus 3, and it goes
// negative once the canvas is smaller than the viewport.
TEST_F(MainWindowTest, ScrollMaximaFollowTheWorkedExamples) {
    shell::MainWindow window;
    window.show();
    window.resize(792, window.height());  // client 792 wide: the view is 776 wide
    // Lets the resize be laid out before the picture box width is read.
    QApplication::processEvents();
    capture::ImageView& view = *window.imageView();
    ASSERT_EQ(view.pictureBox()->width(), 776);
    // The untouched 2-wide canvas against a 776-wide view gives 2 - 776 + 3 = -771.
    EXPECT_EQ(view.horizontalBar()->maximumPosition(), 2 - 776 + 3);

    struct Case {
        QSize canvas, viewport;
        int h_max, v_max;
    };
    // First row: 1920 - 552 + 3 = 1371 and 1080 - 324 + 3 = 759. A canvas one pixel wider than the
    // viewport gives 4, an equal one gives 3, and smaller ones give negative maxima.
    const Case cases[] = {
        {{1920, 1080}, {552, 324}, 1371, 759},
        {{553, 324}, {552, 324}, 4, 3},
        {{552, 10}, {552, 324}, 3, -311},
        {{100, 2}, {552, 324}, -449, -319},
    };
    for (const Case& c : cases) {
        // Both sizes are set by hand, and the maxima are only read after UpdateScrollRanges has
        // recomputed them from the two.
        view.pictureBox()->resize(c.viewport);
        view.mainCanvas()->setPanelSize(c.canvas.width(), c.canvas.height());
        view.UpdateScrollRanges();
        EXPECT_EQ(view.horizontalBar()->maximumPosition(), c.h_max) << c.canvas.width();
        EXPECT_EQ(view.verticalBar()->maximumPosition(), c.v_max) << c.canvas.height();
    }
}

TEST_F(MainWindowTest, ScrollingMovesOnlyALargerPictureAndAResizeResetsIt) {
    shell::MainWindow window;
    capture::ImageView& view = *window.imageView();
    const int view_w = view.pictureBox()->width();
    // One pixel wider than the view gives a horizontal maximum of (view_w + 1) - view_w + 3 = 4,
    // and 2000 rows leave room for a vertical position of 500.
    view.mainCanvas()->setPanelSize(view_w + 1, 2000);
    view.UpdateScrollRanges();
    EXPECT_EQ(view.horizontalBar()->maximumPosition(), 4);
    view.horizontalBar()->setPosition(4);
    view.verticalBar()->setPosition(500);
    // The canvas sits at the negated bar positions, so it scrolls under the fixed picture box.
    EXPECT_EQ(view.mainCanvas()->pos(), QPoint(-4, -500));

    window.show();
    // Resizing the shown window puts both bars back at 0 and the canvas back at the origin.
    window.resize(window.width() + 40, window.height() + 30);
    QApplication::processEvents();
    EXPECT_EQ(view.horizontalBar()->position(), 0);
    EXPECT_EQ(view.verticalBar()->position(), 0);
    EXPECT_EQ(view.mainCanvas()->pos(), QPoint(0, 0));

    // A picture exactly as wide as the view: maximum 3, the bar moves nothing.
    view.mainCanvas()->setPanelSize(view.pictureBox()->width(), 10);
    view.UpdateScrollRanges();
    // Equal widths give 0 + 3 = 3, yet position 3 leaves the canvas at x 0, because only a picture
    // wider than the view is shifted.
    EXPECT_EQ(view.horizontalBar()->maximumPosition(), 3);
    view.horizontalBar()->setPosition(3);
    EXPECT_EQ(view.mainCanvas()->x(), 0);
}

// A question is asked only for a canvas bigger than the empty sizes. Cancel keeps the picture, and
// OK resets the canvas but not the scroll bars.
TEST_F(MainWindowTest, ClearingAsksOnlyForAPictureAndOkEmptiesIt) {
    shell::MainWindow window;
    capture::ImageView& view = *window.imageView();
    platform::Canvas& canvas = *view.mainCanvas();

    // None of these sizes asks a question, and each of them has one side of 2 or less. The canvas
    // keeps whatever size it was given.
    for (QSize size : {QSize(2, 2), QSize(100, 2), QSize(1, 100)}) {
        canvas.setPanelSize(size.width(), size.height());
        view.OnMenuClearPicture();
        EXPECT_TRUE(dialogs.messages.empty()) << size.width() << "x" << size.height();
        EXPECT_EQ(canvas.size(), size);
    }

    // The canvas is moved off the origin and the bar maximum is set to -12, so the OK path below
    // shows what it resets and what it leaves alone.
    canvas.place(-5, -7, 3, 3);
    view.horizontalBar()->setMaximumPosition(-12);
    // A scripted answer of 1 declines, and the canvas stays 3x3.
    dialogs.message_answers = {1};  // Cancel
    view.OnMenuClearPicture();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("确定要清除当前的图片吗？"));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("询问"));
    EXPECT_EQ(dialogs.messages[0].flags, 0x21);
    EXPECT_EQ(canvas.size(), QSize(3, 3));

    dialogs.message_answers = {0};  // OK
    view.OnMenuClearPicture();
    // OK restores the 2x2 canvas at the origin, which undoes both the 3x3 size and the -5, -7
    // offset.
    EXPECT_EQ(canvas.geometry(), QRect(0, 0, 2, 2));
    EXPECT_EQ(view.horizontalBar()->maximumPosition(), -12);  // the bars are left alone
}

TEST_F(MainWindowTest, TheChosenKeysAreHeldInTableOrderAndReleasedOnExit) {
    // Modifier mask expected for the ctrl+alt+a entry written to config.ini below.
    const unsigned ctrl_alt = platform::kModControl | platform::kModAlt;
    {
        // No config.ini: F10, F11, F12; the stop key F5 waits for a recording.
        shell::MainWindow window;
        const shell::HotKeyTable& ids = window.hotKeys();
        // Ids are positive and rise in table order: full screen, then window, then region. An id
        // of 0 marks a key the window does not hold.
        EXPECT_GT(ids.FullScreenHotKeyId, 0);
        EXPECT_LT(ids.FullScreenHotKeyId, ids.WindowCaptureHotKeyId);
        EXPECT_LT(ids.WindowCaptureHotKeyId, ids.RegionCaptureHotKeyId);
        EXPECT_EQ(ids.StopRecordingHotKeyId, 0);
        for (unsigned vk : {platform::kVkF10, platform::kVkF11, platform::kVkF12})
            EXPECT_TRUE(hot_keys.isRegistered(vk));
        EXPECT_FALSE(hot_keys.isRegistered(platform::kVkF5));
        // Closing through close() releases every registered key, which leaves the count at 0.
        window.close();  // the close button's path
        EXPECT_EQ(hot_keys.registeredCount(), 0u);
    }
    QFile config(program.filePath(QStringLiteral("config.ini")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    // Only FullScreen and RegionCapture are given. WindowCapture keeps its F11 default, while F10
    // and F12 are no longer taken.
    config.write("[HotKeys]\nFullScreen=ctrl+alt+a\nRegionCapture=F9\n");
    config.close();
    shell::MainWindow window;
    EXPECT_TRUE(hot_keys.isRegistered('A', ctrl_alt));
    EXPECT_TRUE(hot_keys.isRegistered(platform::kVkF11));
    // F9 is written as kVkF1 + 8, counting up from F1.
    EXPECT_TRUE(hot_keys.isRegistered(platform::kVkF1 + 8));
    EXPECT_FALSE(hot_keys.isRegistered(platform::kVkF10));
    EXPECT_FALSE(hot_keys.isRegistered(platform::kVkF12));
    // ExitProgram releases the keys as well. Events processed afterwards bring no message, because
    // no key was refused.
    window.ExitProgram();
    EXPECT_EQ(hot_keys.registeredCount(), 0u);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(MainWindowTest, AKeyHeldByAnotherProgramIsNamedOnceTheWindowIsUp) {
    // Marks the keys as taken by another program, so registering them fails.
    hot_keys.holdElsewhere(platform::kVkF11);
    hot_keys.holdElsewhere(platform::kVkF5);
    shell::MainWindow window;
    // The report is posted. It only arrives once events are processed.
    EXPECT_TRUE(dialogs.messages.empty());  // not before the window is seen
    EXPECT_TRUE(hot_keys.isRegistered(platform::kVkF10));
    EXPECT_TRUE(hot_keys.isRegistered(platform::kVkF12));
    // A key that could not be held leaves its id at 0, while the keys that were free are still
    // registered.
    EXPECT_EQ(window.hotKeys().WindowCaptureHotKeyId, 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    const QString& text = dialogs.messages[0].text;
    // The message names each refused key with its action. That includes the stop key F5, which the
    // window does not register at start, and it leaves out F10, which was registered.
    EXPECT_TRUE(text.contains(QStringLiteral("F11（窗口截图）"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("F5（终止录象）"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("F10"))) << text.toStdString();
    window.ExitProgram();
}

// Constructing the window is enough to create both working folders inside the program folder.
TEST_F(MainWindowTest, WorkingFoldersAreCreatedBesideTheProgram) {
    const QDir dir(program.path());
    shell::MainWindow window;
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("录象文件"))).isDir());
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("截屏文件"))).isDir());
}

}  // namespace
