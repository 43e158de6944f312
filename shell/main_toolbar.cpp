// The main toolbar and its click handler, with the three buttons that do more than call an
// operation: 播放录象, 窗口截图 and 保存图片.
#include "shell/main_toolbar.h"

#include <QAction>
#include <QToolBar>

#include "capture/captures.h"
#include "capture/image_view.h"
#include "platform/dialogs.h"
#include "platform/own_pictures.h"
#include "platform/paths.h"
#include "platform/program_home.h"
#include "platform/services.h"
#include "platform/shell_open.h"
#include "shell/main_window.h"

namespace shell {

namespace {

// Toolbar positions that OnMainToolbarClick acts on. They index toolbarPositions(), so the
// separators at 2, 6, 9, 11 and 13 have no entry and fall to the switch's default.
enum Position {
    kStartRecording = 0,
    kPlayRecording = 1,
    kFullScreen = 3,
    kWindow = 4,
    kRegion = 5,
    kSavePicture = 7,
    kClearPicture = 8,
    kImageProcessor = 10,
    kOptions = 12,
    kAbout = 14,
    kExit = 15,
};

}  // namespace

// A function-local static, built on the first call. An entry's place in the array is both its
// place on the toolbar and the position number that OnMainToolbarClick receives; its image indexes
// the list from loadToolbarImages.
const std::array<ToolbarPosition, kToolbarPositionCount>& toolbarPositions() {
    static const std::array<ToolbarPosition, kToolbarPositionCount> positions{{
        {11, "开始录象", "开始屏幕录象"},
        {10, "播放录象", "播放录象文件"},
        {kNoImage, nullptr, nullptr},
        {18, "全屏截图", "全屏截图"},
        {15, "窗口截图", "活动窗口截图"},
        {8, "自由截图", "指定范围截图"},
        {kNoImage, nullptr, nullptr},
        {2, "保存图片", "保存截屏图片"},
        {13, "清除图片", "清除截屏图片"},
        {kNoImage, nullptr, nullptr},
        {20, "图片处理", "打开图片处理器"},
        {kNoImage, nullptr, nullptr},
        {12, "选项", "选项"},
        {kNoImage, nullptr, nullptr},
        {19, "关于", "关于本程序"},
        {17, "退出", "退出本程序"},
    }};
    return positions;
}

QList<QIcon> loadToolbarImages() {
    QList<QIcon> images;
    for (int i = 0; i < kToolbarImageCount; ++i) {
        // The number is zero-padded to two digits, so image 5 is ":/toolbar/05.png".
        const QString path = QStringLiteral(":/toolbar/%1.png").arg(i, 2, 10, QLatin1Char('0'));
        images.append(platform::ownIcon(path));
    }
    return images;
}

void MainWindow::createMainToolbar() {
    toolbar_ = new QToolBar(client_);
    toolbar_->setObjectName(QStringLiteral("工具条1"));
    toolbar_->setGeometry(0, 0, 794, 40);
    toolbar_->setMovable(false);
    toolbar_->setIconSize(QSize(16, 15));
    // Captions below the pictures keep all sixteen positions within the toolbar's width.
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

    const QList<QIcon> images = loadToolbarImages();
    const auto& positions = toolbarPositions();
    for (int position = 0; position < kToolbarPositionCount; ++position) {
        const ToolbarPosition& button = positions[static_cast<std::size_t>(position)];
        QAction* action = nullptr;
        // Separators are stored too, so toolbar_positions_ holds one action per position and
        // toolbarPosition(n) agrees with the Position numbers.
        if (button.image == kNoImage) {
            action = toolbar_->addSeparator();
        } else {
            action =
                toolbar_->addAction(images.value(button.image), QString::fromUtf8(button.caption));
            action->setToolTip(QString::fromUtf8(button.tooltip));
            // The position is captured by value, so each button reports its own index.
            connect(action, &QAction::triggered, this,
                    [this, position] { OnMainToolbarClick(position); });
        }
        toolbar_positions_[static_cast<std::size_t>(position)] = action;
    }
}

QAction* MainWindow::toolbarPosition(int position) const {
    if (position < 0 || position >= kToolbarPositionCount) return nullptr;
    return toolbar_positions_[static_cast<std::size_t>(position)];
}

void MainWindow::OnMainToolbarClick(int position) {
    switch (position) {
        case kStartRecording:
            callSupplied(operations_.StartRecording);
            break;
        case kPlayRecording:
            ChooseAndPlayRecording();
            break;
        case kFullScreen:
            captures_->CaptureFullScreen();
            break;
        case kWindow:
            OnWindowCaptureButton();
            break;
        case kRegion:
            captures_->BeginRegionSelection();
            break;
        case kSavePicture:
            OnSavePictureButton();
            break;
        case kClearPicture:
            image_view_->OnMenuClearPicture();
            break;
        case kImageProcessor:
            OnMenuImageProcessor();
            break;
        case kOptions:
            OnMenuSaveOptions();
            break;
        case kAbout:
            OnMenuAbout();
            break;
        case kExit:
            ExitProgram();
            break;
        default:
            break;  // a separator or no position at all
    }
}

void MainWindow::ChooseAndPlayRecording() {
    platform::FileDialogRequest request;  // 通用对话框3: no title, no file name
    request.kind = platform::FileDialogRequest::Kind::Open;
    request.owner = this;
    request.filter = QStringLiteral("录象文件(*.exe)|*.exe");
    request.default_extension = QStringLiteral("exe");
    // The dialog opens in the recordings folder under the program's home, the folder that
    // ensureWorkingFolders creates.
    request.initial_folder =
        platform::programHome().recordings_parent + QLatin1Char('/') + kRecordingsFolderName;
    const std::optional<QString> chosen = platform::dialogs().fileDialog(request);
    // A cancelled dialog gives no value, and nothing else happens.
    if (!chosen) return;
    // A supplied OpenRecordingFile does the opening; without one, the platform's default action
    // for the file is used. Either way, false leads to the stop-icon message that names the file.
    const bool started = operations_.OpenRecordingFile ? operations_.OpenRecordingFile(*chosen)
                                                       : platform::openWithDefaultAction(*chosen);
    if (!started)
        platform::messageBox(QStringLiteral("无法播放录象文件：\n%1").arg(*chosen),
                             platform::kMbIconStop, {}, this);
}

// The button captures the window that comes to the front once the main window is out of the
// way, and brings the main window back in the normal state.
void MainWindow::OnWindowCaptureButton() {
    // The main window is minimised first, and the code waits up to kWindowHideTimeout_ms for the
    // platform to report it hidden. This lets another window be in front when the capture runs,
    // rather than the main window itself.
    showMinimized();
    platform::services().screen->waitUntilWindowHidden(static_cast<platform::WindowHandle>(winId()),
                                                       capture::kWindowHideTimeout_ms);
    captures_->CaptureForegroundWindow();
    // showNormal runs whatever the capture found, so the main window always comes back restored.
    showNormal();
}

void MainWindow::OnSavePictureButton() {
    // The canvas is checked before the save operation, so an empty canvas gives an information
    // message and no save dialog.
    if (image_view_->IsCanvasEmpty()) {
        platform::messageBox(QStringLiteral("没找到需要保存的图片！"), platform::kMbIconInformation,
                             {}, this);
        return;
    }
    callSupplied(operations_.SaveMainCanvasAs);
}

}  // namespace shell
