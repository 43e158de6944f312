// Every message box and modal dialog goes through one seam, so that tests can answer them.
// The real seam shows Qt dialogs; tests install a scripted one (tests/support).
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QDialog;
class QWidget;

namespace platform {

// Message-box flags as the program passes them: low nibble the buttons, next the icon.
inline constexpr int kMbOk = 0x00;
inline constexpr int kMbOkCancel = 0x01;
inline constexpr int kMbIconStop = 0x10;
inline constexpr int kMbIconQuestion = 0x20;
inline constexpr int kMbIconInformation = 0x40;

struct FileDialogRequest {
    enum class Kind { Save, Open };
    Kind kind = Kind::Save;
    QWidget* owner = nullptr;
    QString title;
    QString file_name;          // initial name
    QString filter;             // "label|pattern|label|pattern"
    QString default_extension;  // as the form gives it, e.g. "exe" or "*.bmp"
    QString initial_folder;
};

class DialogSeam {
  public:
    virtual ~DialogSeam() = default;
    // Returns the 0-based index of the pressed button.
    virtual int messageBox(QWidget* owner, const QString& text, int flags,
                           const QString& title) = 0;
    // The chosen file, or nullopt when the user cancelled.
    virtual std::optional<QString> fileDialog(const FileDialogRequest& request) = 0;
    // The chosen folder, or nullopt when the user cancelled.
    virtual std::optional<QString> browseForFolder(QWidget* owner, const QString& title) = 0;
    // Runs a dialog modally and returns its result code.
    virtual int execModal(QDialog& dialog) = 0;
};

// The seam in force (the Qt one unless a test installed another).
DialogSeam& dialogs();
// Installs a seam (not owned); nullptr goes back to the Qt one.
void setDialogs(DialogSeam* seam);

// Shortcuts through the seam. The default title is the program's name (the Qt seam gives it to
// every message box without a title).
int messageBox(const QString& text, int flags, const QString& title = {}, QWidget* owner = nullptr);

// "label|pattern|label|pattern" to Qt's name filters, each pattern shown once: "BMP文件(*.bmp)",
// "图象文件(*.bmp *.jpg *.gif)" from "图象文件(*.bmp,*.jpg,*.gif)|*.bmp;*.jpg;*.gif".
QStringList qtNameFilters(const QString& filter);

inline const QString kProgramName = QStringLiteral("青禾影匠");

}  // namespace platform
