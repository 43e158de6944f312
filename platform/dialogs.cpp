#include "platform/dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <memory>

namespace platform {

namespace {

// The extension of a Qt name filter's first pattern: "PNG文件(*.png)" gives "png".
QString extensionOfNameFilter(const QString& name_filter) {
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([^ ;*()]+)"));
    const QRegularExpressionMatch match = pattern.match(name_filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

// A save dialog whose default extension is the chosen filter's: a name typed without an
// extension gets the one of the filter selected when the user confirms (what users of a save
// dialog expect), and a name with one is left as typed.
class FilterExtensionSaveDialog final : public QFileDialog {
  public:
    using QFileDialog::QFileDialog;
    void accept() override {
        setDefaultSuffix(extensionOfNameFilter(selectedNameFilter()));
        QFileDialog::accept();
    }
};

// Taking a file dialog down stops its folder watcher and stores its history, which costs tens
// of milliseconds. The caller acts on the chosen name first (a save writes its file); a dialog
// with an owner goes when the event loop next runs, at the latest with its owner.
struct DialogDisposal {
    void operator()(QFileDialog* dialog) const {
        if (dialog->parent() != nullptr)
            dialog->deleteLater();
        else
            delete dialog;
    }
};

// Qt's file list writes sizes and dates in the system locale, which follows LANG (often C);
// the program speaks Chinese whatever LANG says, so the list takes them from the
// application's default locale, which the program sets to Chinese at its start.
class DefaultLocaleFileList final : public QIdentityProxyModel {
  public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        constexpr int kSizeColumn = 1;
        constexpr int kDateColumn = 3;
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files == nullptr || role != Qt::DisplayRole ||
            (index.column() != kSizeColumn && index.column() != kDateColumn))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QLocale locale;
        if (index.column() == kSizeColumn)
            return files->isDir(source) ? QString() : locale.formattedDataSize(files->size(source));
        return locale.toString(files->lastModified(source), QLocale::ShortFormat);
    }
};

// Big enough for the name, size, type and date columns side by side.
constexpr QSize kFileDialogSize_px{860, 520};

// Chinese sizes and dates, the dialog's size, and the size, type and date columns as wide as
// their texts once a folder is read.
void prepareFileDialog(QFileDialog& dialog) {
    dialog.setProxyModel(new DefaultLocaleFileList(&dialog));
    dialog.resize(kFileDialogSize_px);
    auto* files = dialog.findChild<QFileSystemModel*>();
    auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (files == nullptr || details == nullptr) return;
    QObject::connect(files, &QFileSystemModel::directoryLoaded, details, [details] {
        for (int column = 1; column < details->header()->count(); ++column)
            details->resizeColumnToContents(column);
    });
}

class QtDialogs final : public DialogSeam {
  public:
    int messageBox(QWidget* owner, const QString& text, int flags, const QString& title) override {
        QMessageBox box(owner);
        // A box without a title of its own is the program's.
        box.setWindowTitle(title.isEmpty() ? kProgramName : title);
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
        // A pattern as the default extension ("*.bmp") names no extension of its own: the
        // dialog adds the chosen filter's. A plain extension ("exe") is added as it stands.
        const bool pattern_default = request.default_extension.contains(QLatin1Char('*'));
        const bool filter_extension = request.kind == FileDialogRequest::Kind::Save &&
                                      pattern_default && !request.filter.isEmpty();
        std::unique_ptr<QFileDialog, DialogDisposal> owned(
            filter_extension
                ? new FilterExtensionSaveDialog(request.owner, request.title,
                                                request.initial_folder)
                : new QFileDialog(request.owner, request.title, request.initial_folder));
        QFileDialog& dialog = *owned;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        prepareFileDialog(dialog);
        dialog.setNameFilters(qtNameFilters(request.filter));
        if (request.kind == FileDialogRequest::Kind::Save) {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
        } else {
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFile);
        }
        if (!request.default_extension.isEmpty() && !pattern_default)
            dialog.setDefaultSuffix(request.default_extension);
        if (!request.file_name.isEmpty()) dialog.selectFile(request.file_name);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        const QStringList files = dialog.selectedFiles();
        return files.isEmpty() ? QString() : files.first();
    }

    std::optional<QString> browseForFolder(QWidget* owner, const QString& title) override {
        QFileDialog dialog(owner, title);
        dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::Directory);
        prepareFileDialog(dialog);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        const QStringList chosen = dialog.selectedFiles();
        if (chosen.isEmpty() || chosen.first().isEmpty()) return std::nullopt;
        return chosen.first();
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
        QString label = parts[i];
        const QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        const QString qt_patterns = patterns.join(QLatin1Char(' '));
        // Qt reads the patterns, separated by spaces, from the parentheses that end a label. A
        // label that lists its patterns there already, with commas or semicolons, gets them in
        // Qt's form; any other label gets them added.
        const qsizetype open = label.lastIndexOf(QLatin1Char('('));
        if (open >= 0 && label.endsWith(QLatin1Char(')'))) {
            const QStringList listed =
                label.mid(open + 1, label.size() - open - 2)
                    .split(QRegularExpression(QStringLiteral("[,; ]")), Qt::SkipEmptyParts);
            if (listed == patterns) {
                out << label.left(open + 1) + qt_patterns + QLatin1Char(')');
                continue;
            }
        }
        out << label + QStringLiteral(" (") + qt_patterns + QLatin1Char(')');
    }
    return out;
}

}  // namespace platform
