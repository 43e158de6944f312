#include "shell/options_dialog.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>

#include "platform/dialogs.h"
#include "platform/hot_key_settings.h"
#include "platform/ini_file.h"
#include "platform/save_settings.h"
#include "shell/form_controls.h"
#include "shell/hot_key_page.h"
#include "shell/main_window.h"

namespace shell {

namespace {

namespace settings = platform::save_settings;
namespace keys_settings = platform::hot_key_settings;

QFrame* frame(QWidget* parent, const char* name, QRect geometry) {
    auto* box = place<QFrame>(parent, name, geometry);
    box->setFrameShape(QFrame::Box);
    box->setFrameShadow(QFrame::Sunken);
    return box;
}

// Qt's tab bar is 26 pixels high with this platform's font, 6 more than the form allows for:
// each page's frame sits that much higher than the form places it, so that it ends above the
// two buttons.
constexpr int kPageRaise_px = 6;

QFrame* pageFrame(QWidget* page, const char* name, QRect geometry) {
    return frame(page, name, geometry.translated(0, -kPageRaise_px));
}

QRadioButton* radioButton(QWidget* parent, const char* name, QRect geometry, const char* text) {
    auto* button = place<QRadioButton>(parent, name, geometry, QString::fromUtf8(text));
    // The handlers set both buttons of a pair themselves.
    button->setAutoExclusive(false);
    return button;
}

}  // namespace

OptionsDialog::OptionsDialog(QWidget* owner) : QDialog(owner) {
    if (auto* main_window = qobject_cast<MainWindow*>(owner))
        hot_key_bindings_ = &main_window->hotKeyBindings();
    setObjectName(QStringLiteral("OptionsDialog"));
    setWindowTitle(kOptionsTitle);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    resize(287, 222);
    createControls();
    OnOptionsDialogCreated();
}

void OptionsDialog::createControls() {
    tabs_ = place<QTabWidget>(this, "选择夹1", QRect(-1, 0, 285, 184));
    tabs_->addTab(createSavePage(), QStringLiteral("保存选项"));
    tabs_->addTab(createHotKeyPage(), QStringLiteral("热键选项"));
    tabs_->addTab(createAdvancedPage(), QStringLiteral("高级选项"));
    tabs_->setCurrentIndex(0);

    // On the window, over the tab control's lower edge, so they show on every page; 7 pixels
    // lower than in the form, below the raised frames of the pages.
    save_button_ =
        place<QPushButton>(this, "按钮2", QRect(120, 162, 64, 20), QStringLiteral("保 存"));
    exit_button_ =
        place<QPushButton>(this, "按钮3", QRect(207, 162, 64, 20), QStringLiteral("退 出"));
    save_button_->setAutoDefault(false);
    exit_button_->setAutoDefault(false);
    // Enter saves, as in every settings dialog.
    save_button_->setDefault(true);

    connect(manual_button_, &QRadioButton::clicked, this, &OptionsDialog::OnManualSaveChosen);
    connect(auto_button_, &QRadioButton::clicked, this, &OptionsDialog::OnAutoSaveChosen);
    connect(bmp_button_, &QRadioButton::clicked, this, &OptionsDialog::OnBmpFormatChosen);
    connect(jpeg_button_, &QRadioButton::clicked, this, &OptionsDialog::OnJpegFormatChosen);
    connect(browse_button_, &QPushButton::clicked, this, &OptionsDialog::OnBrowseSaveFolder);
    connect(save_button_, &QPushButton::clicked, this, &OptionsDialog::OnOptionsSaveClick);
    connect(exit_button_, &QPushButton::clicked, this, &OptionsDialog::OnOptionsExitClick);
}

QWidget* OptionsDialog::createSavePage() {
    auto* page = new QWidget;
    QFrame* method = pageFrame(page, "外形框1", QRect(10, 10, 263, 89));
    // 21 pixels high rather than 24, so that it ends where 单选框2 begins.
    manual_button_ = radioButton(method, "单选框1", QRect(11, 5, 132, 21), "手动保存截屏图片");
    auto_button_ = radioButton(method, "单选框2", QRect(11, 26, 236, 24),
                               "自动保存截屏图片(以截屏时间为文件名)");
    place<QLabel>(method, "标签1", QRect(8, 59, 54, 16), QStringLiteral("保存目录："));
    folder_box_ = place<QLineEdit>(method, "编辑框1", QRect(66, 56, 146, 20));
    default_folder_box_palette_ = folder_box_->palette();
    browse_button_ =
        place<QPushButton>(method, "按钮1", QRect(213, 56, 40, 20), QStringLiteral("浏览"));
    browse_button_->setAutoDefault(false);

    QFrame* format = pageFrame(page, "外形框2", QRect(10, 101, 263, 40));
    place<QLabel>(format, "标签2", QRect(8, 12, 99, 16), QStringLiteral("自动保存图片格式"));
    // Wide enough for their texts in this platform's font (the form has 64 and 72).
    bmp_button_ = radioButton(format, "单选框3", QRect(110, 12, 69, 16), "BMP格式");
    jpeg_button_ = radioButton(format, "单选框4", QRect(184, 12, 72, 16), "JPEG格式");

    // The form's states: manual selected, BMP selected, the automatic controls disabled.
    manual_button_->setChecked(true);
    bmp_button_->setChecked(true);
    for (QWidget* control :
         {static_cast<QWidget*>(folder_box_), static_cast<QWidget*>(browse_button_),
          static_cast<QWidget*>(bmp_button_), static_cast<QWidget*>(jpeg_button_)})
        control->setEnabled(false);
    return page;
}

QWidget* OptionsDialog::createHotKeyPage() {
    auto* page = new QWidget;
    // The form puts this frame 6 pixels below the page's top, too near to raise it as far as
    // the others: raised fully, its top edge would merge with the tab pane's border. It keeps
    // 2 pixels of the page above it and still ends above the buttons.
    QFrame* keys = frame(page, "外形框3", QRect(10, 2, 263, 131));
    hot_key_page_ = new HotKeyPage(
        keys, hot_key_bindings_ ? hot_key_bindings_->choices() : keys_settings::readChoices());
    return page;
}

QWidget* OptionsDialog::createAdvancedPage() {
    auto* page = new QWidget;
    pageFrame(page, "外形框4", QRect(8, 32, 263, 104));
    return page;
}

void OptionsDialog::enableAutomaticControls(bool enabled) {
    folder_box_->setEnabled(enabled);
    browse_button_->setEnabled(enabled);
    bmp_button_->setEnabled(enabled);
    jpeg_button_->setEnabled(enabled);
    QPalette palette = default_folder_box_palette_;
    if (enabled) palette.setColor(QPalette::Base, Qt::white);
    folder_box_->setPalette(palette);
}

void OptionsDialog::selectMethod(bool automatic) {
    manual_button_->setChecked(!automatic);
    auto_button_->setChecked(automatic);
}

void OptionsDialog::selectFormat(bool bmp) {
    bmp_button_->setChecked(bmp);
    jpeg_button_->setChecked(!bmp);
}

void OptionsDialog::OnOptionsDialogCreated() {
    // The client area is the dialog's geometry here, so the height fix is a plain resize.
    setFixedSize(width(), kOptionsClientHeight_px);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area(QPoint(0, 0), size());
        area.moveCenter(screen->availableGeometry().center());
        move(area.topLeft());  // centred on the screen, not over the owner
    }

    save_method_setting_ = settings::readKey(settings::kMethodKey);
    if (settings::isAutomaticMethod(save_method_setting_)) {
        selectMethod(true);
        enableAutomaticControls(true);
        save_path_setting_ = settings::readKey(settings::kPathKey);
        save_mode_setting_ = settings::readKey(settings::kModeKey);
        folder_box_->setText(save_path_setting_.isEmpty() ? settings::picturesFolderText()
                                                          : save_path_setting_);
        selectFormat(settings::isBmpMode(save_mode_setting_));
    } else {
        selectMethod(false);
        enableAutomaticControls(false);
        folder_box_->setText(settings::picturesFolderText());
    }
}

void OptionsDialog::OnManualSaveChosen() {
    enableAutomaticControls(false);
    selectMethod(false);
}

void OptionsDialog::OnAutoSaveChosen() {
    enableAutomaticControls(true);
    selectMethod(true);
}

void OptionsDialog::OnBmpFormatChosen() {
    selectFormat(true);
}

void OptionsDialog::OnJpegFormatChosen() {
    selectFormat(false);
}

void OptionsDialog::OnBrowseSaveFolder() {
    // A cancelled dialog empties the box; the folder comes as the dialog gives it.
    folder_box_->setText(
        platform::dialogs().browseForFolder(this, kBrowseFolderTitle).value_or(QString()));
}

void OptionsDialog::showPage(int index) {
    tabs_->setCurrentIndex(index);
}

bool OptionsDialog::applyHotKeys() {
    const keys_settings::KeyChoices& wanted = hot_key_page_->choices();
    QString problem = keys_settings::choiceProblem(wanted);
    // Keys that did not change are left alone: one that another program took since the start
    // (and that was reported then) must not stop the saving of other options.
    if (problem.isEmpty() && hot_key_bindings_ && wanted != hot_key_bindings_->choices()) {
        const QStringList taken = hot_key_bindings_->bind(wanted, true);
        if (!taken.isEmpty())
            problem = QStringLiteral("以下热键已被其他程序占用，请另选：\n%1")
                          .arg(taken.join(QLatin1Char('\n')));
    }
    if (problem.isEmpty()) return true;
    showPage(kHotKeyPageIndex);
    platform::messageBox(problem, platform::kMbIconStop, {}, this);
    return false;
}

void OptionsDialog::OnOptionsSaveClick() {
    // Hot keys that cannot be had keep the dialog open, with nothing written.
    if (!applyHotKeys()) return;
    // Method, Path and Mode in one write: all three are saved, or none.
    int error =
        auto_button_->isChecked()
            ? settings::writeSaveKeys(settings::kAutomaticMethod, folder_box_->text(),
                                      bmp_button_->isChecked() ? settings::kBmpMode
                                                               : settings::kJpegMode)
            : settings::writeSaveKeys(QString(), settings::picturesFolderText(),
                                      settings::kJpegMode);
    // Then the hot keys, only when they differ from the file's, so that saving other options
    // adds no section to config.ini.
    const keys_settings::KeyChoices& keys = hot_key_page_->choices();
    if (error == 0 && keys != keys_settings::readChoices())
        error = keys_settings::writeChoices(keys);
    if (error != 0) {
        platform::messageBox(
            QStringLiteral("选项没有保存：无法写入文件“%1”（%2）。")
                .arg(settings::configFilePath(), platform::iniWriteErrorText(error)),
            platform::kMbIconStop, {}, this);
    }
    accept();
}

void OptionsDialog::OnOptionsExitClick() {
    reject();
}

void OnMenuSaveOptions(QWidget* main_window) {
    OptionsDialog dialog(main_window);
    platform::dialogs().execModal(dialog);
}

void OnMenuHotKeyOptions(QWidget* main_window) {
    OptionsDialog dialog(main_window);
    dialog.showPage(OptionsDialog::kHotKeyPageIndex);
    platform::dialogs().execModal(dialog);
}

void OnMenuAdvancedOptions(QWidget* main_window) {
    OnMenuSaveOptions(main_window);
}

}  // namespace shell
