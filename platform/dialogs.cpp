#include "platform/dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace platform {

namespace {

class QtDialogs final : public DialogSeam {
  public:
    int messageBox(QWidget* owner, const QString& text, int flags, const QString& title) override {
        QMessageBox box(owner);
        box.setWindowTitle(title);
        box.setText(text);
        switch (flags & 0xF0) {
            case kMbIconStop:
                box.setIcon(QMessageBox::Critical);
                break;
            case kMbIconQuestion:
                box.setIcon(QMessageBox::Question);
                break;
            case kMbIconInformation:
                box.setIcon(QMessageBox::Information);
                break;
            default:
                box.setIcon(QMessageBox::NoIcon);
                break;
        }
        QPushButton* ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        QPushButton* cancel = nullptr;
        if ((flags & 0x0F) == kMbOkCancel) {
            cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
            box.setEscapeButton(cancel);
        } else {
            box.setEscapeButton(ok);
        }
        box.setDefaultButton(ok);
        box.exec();
        return box.clickedButton() == cancel && cancel != nullptr ? 1 : 0;
    }

    std::optional<QString> fileDialog(const FileDialogRequest& request) override {
        QFileDialog dialog(request.owner, request.title, request.initial_folder);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setNameFilters(qtNameFilters(request.filter));
        if (request.kind == FileDialogRequest::Kind::Save) {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
        } else {
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFile);
        }
        // A plain extension ("exe") is appended to a name typed without one; a pattern such
        // as "*.bmp" is not an extension and is left alone.
        if (!request.default_extension.isEmpty() &&
            !request.default_extension.contains(QLatin1Char('*')))
            dialog.setDefaultSuffix(request.default_extension);
        if (!request.file_name.isEmpty()) dialog.selectFile(request.file_name);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        const QStringList files = dialog.selectedFiles();
        return files.isEmpty() ? QString() : files.first();
    }

    std::optional<QString> browseForFolder(QWidget* owner, const QString& title) override {
        const QString folder = QFileDialog::getExistingDirectory(
            owner, title, QString(), QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
        if (folder.isEmpty()) return std::nullopt;
        return folder;
    }

    int execModal(QDialog& dialog) override { return dialog.exec(); }
};

QtDialogs& qtDialogs() {
    static QtDialogs instance;
    return instance;
}

DialogSeam* g_installed = nullptr;

}  // namespace

DialogSeam& dialogs() {
    return g_installed ? *g_installed : qtDialogs();
}

void setDialogs(DialogSeam* seam) {
    g_installed = seam;
}

int messageBox(const QString& text, int flags, const QString& title, QWidget* owner) {
    return dialogs().messageBox(owner, text, flags, title.isEmpty() ? kProgramName : title);
}

QStringList qtNameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& label = parts[i];
        QString pattern = parts[i + 1];
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt reads the patterns from the parentheses at the end of a label.
        if (label.endsWith(QLatin1Char('(') + pattern + QLatin1Char(')')))
            out << label;
        else
            out << label + QStringLiteral(" (") + pattern + QLatin1Char(')');
    }
    return out;
}

}  // namespace platform
