#include "shell/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLayout>
#include <QMenuBar>
#include <QToolBar>
#include <QWindowStateChangeEvent>
#include <cmath>

#include "capture/captures.h"
#include "capture/image_view.h"
#include "platform/dialogs.h"
#include "platform/hot_key_settings.h"
#include "platform/paths.h"
#include "platform/program_home.h"
#include "platform/save_settings.h"
#include "platform/services.h"
#include "platform/session.h"
#include "shell/skin.h"

namespace shell {

MainWindow::MainWindow() {
    setWindowTitle(kMainWindowTitle);
    createControls();
    OnMainWindowCreated();
}

MainWindow::~MainWindow() {
    releaseWindowResources();
}

void MainWindow::createControls() {
    resize(800, 570);
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    setCentralWidget(client_);
    client_->installEventFilter(this);
    createMainMenu();  // before the height fix, so the client height is measured below it
    createMainToolbar();

    strip_ = new QFrame(client_);
    strip_->setObjectName(QStringLiteral("外形框1"));
    strip_->setFrameShape(QFrame::HLine);
    strip_->setFrameShadow(QFrame::Sunken);
    strip_->setGeometry(-5, 37, 797, 6);

    image_view_ = new capture::ImageView(client_);
    captures_ = new capture::Captures(*this, *image_view_);
    captures_->setAutoSaveCapture([this] { callSupplied(operations_.AutoSaveCapture); });

    indicator_timer_ = new QTimer(this);
    indicator_timer_->setObjectName(QStringLiteral("时钟1"));
}

void MainWindow::OnMainWindowCreated() {
    // 1. The window's dress, before the height fix measures the dressed frame.
    AttachSkin(kStartUpSkinNumber);
    EnableSkinAero();

    // 2. Height fix: the client area becomes exactly 545 pixels high, the width stays.
    layOutNow();
    const double outer_height = height();
    const double client_height = client_->height();
    resize(width(), static_cast<int>(std::trunc(outer_height + kClientHeight_px - client_height)));
    layOutNow();

    // 3. Working folders in the program's home.
    ensureWorkingFolders();

    // 4. No recording runs yet (the recorder keeps that state).

    // 5. No picture.
    image_view_->mainCanvas()->setPanelSize(2, 2);

    // 6 and 7. Hot keys and their message route.
    registerHotKeys();

    // A window that Qt never reports a size change for is laid out here once, before it is seen.
    OnMainWindowResized();
}

// Qt lays a hidden window out only when it is shown; the height fix needs the client's
// height below the menu bar now.
void MainWindow::layOutNow() {
    // activate() places the menu bar too; setGeometry alone would give its height to the client.
    if (QLayout* l = layout()) {
        l->invalidate();
        l->activate();
    }
}

void MainWindow::ensureWorkingFolders() {
    const platform::ProgramHome home = platform::programHome();
    platform::ensureWorkingFolder(home.recordings_parent, kRecordingsFolderName);
    platform::ensureWorkingFolder(home.pictures_parent,
                                  platform::save_settings::kPicturesFolderName);
}

void MainWindow::registerHotKeys() {
    native_handle_ = static_cast<platform::WindowHandle>(winId());
    hot_key_bindings_.setWindow(native_handle_);
    const QStringList taken =
        hot_key_bindings_.bind(platform::hot_key_settings::readChoices(), false);
    platform::services().hot_keys->routeMessage(
        native_handle_, platform::kHotKeyMessage,
        [this](platform::WindowHandle w, unsigned m, const std::intptr_t* wp, std::intptr_t lp) {
            return HotKeyCallbackThunk(w, m, wp, lp);
        });
    // Said once the window is up, rather than in front of it before it is seen.
    if (!taken.isEmpty()) {
        QTimer::singleShot(0, this, [this, taken] {
            platform::messageBox(takenKeysMessage(taken), platform::kMbIconInformation, {}, this);
        });
    }
}

int MainWindow::HotKeyCallbackThunk(platform::WindowHandle window, unsigned message,
                                    const std::intptr_t* wparam, std::intptr_t lparam) {
    return OnHotKey(window, message, wparam, lparam);
}

void MainWindow::OnMainWindowResized() {
    const int cw = client_->width();
    const int ch = client_->height();
    QLabel* view = image_view_->pictureBox();
    view->resize(std::max(cw - 16, 0), std::max(ch - view->y() - 16, 0));
    strip_->resize(std::max(frameGeometry().width() + 50, 0), strip_->height());
    auto* h_bar = image_view_->horizontalBar();
    auto* v_bar = image_view_->verticalBar();
    h_bar->setGeometry(0, ch - 16, view->width(), h_bar->height());
    v_bar->setGeometry(cw - 16, view->y(), v_bar->width(), view->height());
    platform::Canvas* canvas = image_view_->mainCanvas();
    canvas->move(0, 0);
    image_view_->UpdateScrollRanges();
    image_view_->resetScrollPositions();
}

void MainWindow::OnMainWindowActivated() {
    // A running recording ends when the main window comes back. A minimised window is not
    // back: its activation is the late one of the closed save dialog, arriving after the
    // start of the recording has minimised the window.
    if (isMinimized()) {
        // Restored by the window manager soon after it was minimised, the window can stay
        // minimised for Qt (it reads the window manager's state when told of a change, and by
        // then the state has changed again), so the window manager's word decides, and Qt's
        // state is brought back in line: a later minimise would otherwise do nothing.
        platform::ScreenSource* screen = platform::services().screen;
        if (!screen || !screen->isWindowShownNormally(native_handle_)) return;
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
    callSupplied(operations_.StopRecording);
}

void MainWindow::releaseWindowResources() {
    if (released_) return;
    released_ = true;
    callSupplied(operations_.FinishRecordingBeforeExit);
    captures_->destroyOverlay();
    if (platform::HotKeys* keys = platform::services().hot_keys) {
        hot_key_bindings_.releaseAll();
        keys->routeMessage(native_handle_, platform::kHotKeyMessage, {});
    }
}

void MainWindow::ExitProgram() {
    releaseWindowResources();
    QCoreApplication::exit(0);
}

void MainWindow::OnMainWindowDestroying() {
    releaseWindowResources();
}

bool MainWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) OnMainWindowActivated();
    if (event->type() == QEvent::WindowStateChange) {
        // A Wayland compositor tells a window that it is no longer minimised only after it has
        // activated it, so the activation found it still minimised and could not ask anybody
        // else: its coming back, active, is the activation that counts.
        // (An X server's window manager says at once; there the activation decides alone.)
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        if ((change->oldState() & Qt::WindowMinimized) && !isMinimized() && isActiveWindow() &&
            platform::chooseSession(platform::currentSessionFacts()) ==
                platform::SessionKind::Wayland)
            OnMainWindowActivated();
    }
    return QMainWindow::event(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    OnMainWindowDestroying();
    QMainWindow::closeEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client_ && event->type() == QEvent::Resize) OnMainWindowResized();
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace shell
