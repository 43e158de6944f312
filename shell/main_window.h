// The main window: toolbar, view and scroll bars laid out in its client area, the four
// system-wide hot keys, and the way out of the program.
#pragma once

#include <QMainWindow>
#include <QTimer>

#include "platform/hot_keys.h"

class QFrame;
class QToolBar;

namespace capture {
class ImageView;
}

namespace shell {

// Ids of the four hot keys, in the order of registration, comparison and release.
struct HotKeyTable {
    int FullScreenHotKeyId = 0;     // F10
    int WindowCaptureHotKeyId = 0;  // F11
    int RegionCaptureHotKeyId = 0;  // F12
    int StopRecordingHotKeyId = 0;  // F5
};

inline constexpr int kClientHeight_px = 545;
inline const QString kMainWindowTitle = QStringLiteral("青禾影匠   ");
inline const QString kRecordingsFolderName = QStringLiteral("录象文件");
inline const QString kPicturesFolderName = QStringLiteral("截屏文件");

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

    // The hot-key message route: passes the four words on to OnHotKey unchanged.
    int HotKeyCallbackThunk(platform::WindowHandle window, unsigned message,
                            const std::intptr_t* wparam, std::intptr_t lparam);
    // Dispatches a hot key by its id to the capture or the recording; always returns 1.
    int OnHotKey(platform::WindowHandle window, unsigned message, const std::intptr_t* wparam,
                 std::intptr_t lparam);

    QWidget* client() const { return client_; }
    capture::ImageView* imageView() const { return image_view_; }
    QToolBar* toolbar() const { return toolbar_; }
    const HotKeyTable& hotKeys() const { return hot_keys_; }
    platform::WindowHandle nativeHandle() const { return native_handle_; }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void layOutNow();
    void ensureWorkingFolders();
    void registerHotKeys();
    // Steps shared by ExitProgram and the close button.
    void releaseWindowResources();

    QWidget* client_ = nullptr;
    QToolBar* toolbar_ = nullptr;      // 工具条1
    QFrame* strip_ = nullptr;          // 外形框1
    capture::ImageView* image_view_ = nullptr;
    QTimer* indicator_timer_ = nullptr;  // 时钟1
    HotKeyTable hot_keys_;
    platform::WindowHandle native_handle_ = 0;
    bool released_ = false;
};

}  // namespace shell
