// The main window: toolbar, view and scroll bars laid out in its client area, the
// system-wide hot keys of the user's choice, and the way out of the program.
#pragma once

#include <QMainWindow>
#include <QTimer>
#include <array>

#include "platform/hot_keys.h"
#include "shell/hot_key_bindings.h"
#include "shell/supplied_operations.h"

class QAction;
class QFrame;
class QToolBar;

namespace capture {
class Captures;
class ImageView;
}  // namespace capture

namespace shell {

inline constexpr int kClientHeight_px = 545;
inline const QString kMainWindowTitle = QStringLiteral("青禾影匠   ");
inline const QString kRecordingsFolderName = QStringLiteral("录象文件");

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    MainWindow();
    ~MainWindow() override;

    // Handlers of the window's events.
    void OnMainWindowCreated();
    void OnMainWindowResized();
    void OnMainWindowActivated();
    void OnMainWindowDestroying();
    // Ends the program (menu 退出程序 and toolbar 退出).
    void ExitProgram();

    // The toolbar's click handler: the 0-based position, separators counted.
    void OnMainToolbarClick(int position);
    // Menu handlers that open a window or save (their windows come from other modules).
    void OnMenuImageProcessor();
    void OnMenuAbout();
    void OnMenuSaveOptions();
    void OnMenuHotKeyOptions();
    void OnMenuAdvancedOptions();
    void OnMenuSavePicture();
    // Points the open dialog at "录象文件", lets the user choose a recording and starts it
    // (toolbar 播放录象; the menu item runs it after making sure the folder exists).
    void ChooseAndPlayRecording();

    // The hot-key message route: passes the four words on to OnHotKey unchanged.
    int HotKeyCallbackThunk(platform::WindowHandle window, unsigned message,
                            const std::intptr_t* wparam, std::intptr_t lparam);
    // Dispatches a hot key by its id to the capture or the recording; always returns 1.
    int OnHotKey(platform::WindowHandle window, unsigned message, const std::intptr_t* wparam,
                 std::intptr_t lparam);

    QWidget* client() const { return client_; }
    capture::ImageView* imageView() const { return image_view_; }
    QToolBar* toolbar() const { return toolbar_; }
    QTimer* indicatorTimer() const { return indicator_timer_; }  // 时钟1
    // The toolbar's sixteen positions, separators included.
    QAction* toolbarPosition(int position) const;
    capture::Captures* captures() const { return captures_; }
    SuppliedOperations& operations() { return operations_; }
    const HotKeyTable& hotKeys() const { return hot_key_bindings_.table(); }
    // The user's keys as they are held; the options dialog changes them, a recording holds
    // the stop key while it runs.
    HotKeyBindings& hotKeyBindings() { return hot_key_bindings_; }
    platform::WindowHandle nativeHandle() const { return native_handle_; }

  protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void createControls();
    void createMainMenu();     // main_menu.cpp
    void createMainToolbar();  // main_toolbar.cpp
    void OnWindowCaptureButton();
    void OnSavePictureButton();
    void layOutNow();
    void ensureWorkingFolders();
    void registerHotKeys();
    // Steps shared by ExitProgram and the close button.
    void releaseWindowResources();

    QWidget* client_ = nullptr;
    QToolBar* toolbar_ = nullptr;  // 工具条1
    QFrame* strip_ = nullptr;      // 外形框1
    std::array<QAction*, 16> toolbar_positions_{};
    capture::ImageView* image_view_ = nullptr;
    capture::Captures* captures_ = nullptr;
    SuppliedOperations operations_;
    QTimer* indicator_timer_ = nullptr;  // 时钟1
    HotKeyBindings hot_key_bindings_;
    platform::WindowHandle native_handle_ = 0;
    bool released_ = false;
};

}  // namespace shell
