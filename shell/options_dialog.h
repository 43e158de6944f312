// The options dialog "选项": manual or automatic saving of every capture, the folder and the
// format (BMP or JPEG) of automatic saving, kept in config.ini (section "Save") when the user
// presses 保 存; and the hot keys (section "HotKeys"), which 保 存 also puts into force at
// once. The advanced page is shown as the form has it and stores nothing.
#pragma once

#include <QDialog>
#include <QPalette>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace shell {

class HotKeyBindings;
class HotKeyPage;

inline constexpr int kOptionsClientHeight_px = 185;
inline const QString kOptionsTitle = QStringLiteral("选项");
inline const QString kBrowseFolderTitle = QStringLiteral("保存目录");

class OptionsDialog : public QDialog {
    Q_OBJECT
  public:
    // Created afresh from its form for every opening; the created handler runs here. The
    // hot keys held by an owning main window are the ones the hot-key page shows and changes.
    explicit OptionsDialog(QWidget* owner);

    // The tab control's pages: 0 保存选项, 1 热键选项, 2 高级选项.
    static constexpr int kHotKeyPageIndex = 1;
    void showPage(int index);

    void OnOptionsDialogCreated();
    void OnManualSaveChosen();  // 单选框1
    void OnAutoSaveChosen();    // 单选框2
    void OnBmpFormatChosen();   // 单选框3
    void OnJpegFormatChosen();  // 单选框4
    void OnBrowseSaveFolder();  // 按钮1
    void OnOptionsSaveClick();  // 按钮2 "保 存"
    void OnOptionsExitClick();  // 按钮3 "退 出"

    // The values OnOptionsDialogCreated read (Path and Mode only in automatic mode).
    const QString& saveMethodSetting() const { return save_method_setting_; }
    const QString& savePathSetting() const { return save_path_setting_; }
    const QString& saveModeSetting() const { return save_mode_setting_; }

  private:
    void createControls();
    QWidget* createSavePage();
    QWidget* createHotKeyPage();
    // Puts the hot-key page's choices into force; false (with a message) when they cannot be.
    bool applyHotKeys();
    QWidget* createAdvancedPage();
    // Folder box, 浏览 and the format buttons: enabled with a white box in automatic mode.
    void enableAutomaticControls(bool enabled);
    void selectMethod(bool automatic);
    void selectFormat(bool bmp);

    QTabWidget* tabs_ = nullptr;             // 选择夹1
    QRadioButton* manual_button_ = nullptr;  // 单选框1
    QRadioButton* auto_button_ = nullptr;    // 单选框2
    QLineEdit* folder_box_ = nullptr;        // 编辑框1
    QPushButton* browse_button_ = nullptr;   // 按钮1
    QRadioButton* bmp_button_ = nullptr;     // 单选框3
    QRadioButton* jpeg_button_ = nullptr;    // 单选框4
    QPushButton* save_button_ = nullptr;     // 按钮2
    QPushButton* exit_button_ = nullptr;     // 按钮3
    QPalette default_folder_box_palette_;
    HotKeyPage* hot_key_page_ = nullptr;
    HotKeyBindings* hot_key_bindings_ = nullptr;  // the owning main window's, if any

    QString save_method_setting_;  // SaveMethodSetting
    QString save_path_setting_;    // SavePathSetting
    QString save_mode_setting_;    // SaveModeSetting
};

// Menu item 保存选项 and toolbar button 选项: loads OptionsDialog, modal, owned by the main
// window; returns when the dialog has been closed. It opens on its first page.
void OnMenuSaveOptions(QWidget* main_window);
// Menu item 热键选项: the same dialog, opened on its hot-key page.
void OnMenuHotKeyOptions(QWidget* main_window);
// The greyed menu item 高级选项 would open the same dialog as 保存选项.
void OnMenuAdvancedOptions(QWidget* main_window);

}  // namespace shell
