// The real save dialog, driven offscreen: a name typed without an extension gets the
// extension of the filter chosen in the dialog; a name with one is kept as typed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "capture/picture_formats.h"
#include "capture/save_as.h"
#include "platform/dialogs.h"

namespace {

// Types name into the open dialog, chooses the filter and presses the save button.
void answerOpenDialog(const QString& name, const QString& filter) {
    QTimer::singleShot(0, [name, filter] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            ADD_FAILURE() << "no file dialog is open";
            return;
        }
        if (!filter.isEmpty()) dialog->selectNameFilter(filter);
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        if (edit == nullptr || buttons == nullptr) {
            ADD_FAILURE() << "the dialog has no name box or buttons";
            dialog->reject();
            return;
        }
        edit->setText(name);
        buttons->button(QDialogButtonBox::Save)->click();
    });
}

TEST(SaveDialogTest, ANameWithoutExtensionGetsTheChosenFiltersOne) {
    QTemporaryDir folder;
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogRequest::Kind::Save;
    request.title = capture::kSaveDialogTitle;
    request.filter = capture::saveDialogFilter();
    request.default_extension = capture::kSaveDialogDefaultExtension;
    request.initial_folder = folder.path();
    const struct {
        QString typed;
        QString filter;  // empty: the first, as the dialog opens
        QString chosen;
    } rows[] = {
        {QStringLiteral("未命名"), {}, QStringLiteral("未命名.bmp")},
        {QStringLiteral("pic"), QStringLiteral("PNG文件(*.png)"), QStringLiteral("pic.png")},
        {QStringLiteral("pic"), QStringLiteral("PICS文件(*.pics)"), QStringLiteral("pic.pics")},
        // A typed extension is the user's choice, also one outside the list.
        {QStringLiteral("pic.JPG"), QStringLiteral("PNG文件(*.png)"), QStringLiteral("pic.JPG")},
        {QStringLiteral("a.b.tiff"), {}, QStringLiteral("a.b.tiff")},
    };
    for (const auto& row : rows) {
        answerOpenDialog(row.typed, row.filter);
        const std::optional<QString> chosen = platform::dialogs().fileDialog(request);
        ASSERT_TRUE(chosen) << row.typed.toStdString();
        EXPECT_EQ(*chosen, folder.filePath(row.chosen)) << row.typed.toStdString();
        // The name then decides the format as it always has.
        if (row.chosen.endsWith(QStringLiteral(".png"))) {
            EXPECT_EQ(capture::formatForFileName(*chosen), capture::PictureFormat::Png);
        }
    }
}

}  // namespace
