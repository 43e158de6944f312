// The real dialogs behind the dialog seam, driven offscreen with the keys and buttons a user
// would press: which button index a message box answers, and which files the file dialog's
// filters show. Button texts are left alone (they follow the language); roles and indexes count.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <set>

#include "capture/picture_formats.h"
#include "imageproc/image_editor_window.h"
#include "platform/dialogs.h"
#include "program/application_setup.h"

// Failures print a name as its text.
void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The file dialogs speak Chinese whatever the language of the session: these tests run in the
// plain C locale that many systems (and containers) have, set before the application starts.
const bool kInPlainLocale = [] {
    qputenv("LANG", "C.UTF-8");
    qunsetenv("LC_ALL");
    qunsetenv("LC_TIME");
    qunsetenv("LC_NUMERIC");
    qunsetenv("LANGUAGE");
    return true;
}();

constexpr int kLimitMs = 10'000;  // against a dialog nobody closes

// Runs drive on the modal dialog once it is shown. Should the dialog still be open after the
// limit, it is closed so that the test fails instead of hanging.
class WhenShown {
  public:
    explicit WhenShown(std::function<void(QWidget&)> drive) : drive_(std::move(drive)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] { poll(); });
        poll_.start(10);
        since_.start();
    }
    bool driven() const { return driven_; }
    bool gaveUp() const { return gave_up_; }

  private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        if (!driven_) {
            driven_ = true;
            drive_(*modal);
        } else if (since_.elapsed() > kLimitMs) {
            gave_up_ = true;
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->done(-1);
        }
    }
    std::function<void(QWidget&)> drive_;
    QTimer poll_;
    QElapsedTimer since_;
    bool driven_ = false;
    bool gave_up_ = false;
};

QAbstractButton* buttonWithRole(QMessageBox& box, QMessageBox::ButtonRole role) {
    for (QAbstractButton* button : box.buttons())
        if (box.buttonRole(button) == role) return button;
    return nullptr;
}

TEST(QtMessageBox, EachWayOfAnsweringGivesTheButtonsIndex) {
    struct Case {
        const char* what;
        int flags;
        std::function<void(QMessageBox&)> answer;
        int expected_index;
        int expected_buttons;
    };
    const auto press = [](QMessageBox::ButtonRole role) {
        return [role](QMessageBox& box) {
            QAbstractButton* button = buttonWithRole(box, role);
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
        };
    };
    const auto key = [](Qt::Key k) { return [k](QMessageBox& box) { QTest::keyClick(&box, k); }; };
    const Case cases[] = {
        {"OK alone, OK pressed", platform::kMbOk | platform::kMbIconInformation,
         press(QMessageBox::AcceptRole), 0, 1},
        {"OK alone, Escape", platform::kMbOk | platform::kMbIconStop, key(Qt::Key_Escape), 0, 1},
        {"OK alone, Enter", platform::kMbOk, key(Qt::Key_Return), 0, 1},
        {"OK and Cancel, OK pressed", platform::kMbOkCancel | platform::kMbIconQuestion,
         press(QMessageBox::AcceptRole), 0, 2},
        {"OK and Cancel, Cancel pressed", platform::kMbOkCancel | platform::kMbIconQuestion,
         press(QMessageBox::RejectRole), 1, 2},
        {"OK and Cancel, Escape", platform::kMbOkCancel, key(Qt::Key_Escape), 1, 2},
        {"OK and Cancel, Enter takes the default", platform::kMbOkCancel, key(Qt::Key_Return), 0,
         2},
        {"OK and Cancel, closed by the window manager", platform::kMbOkCancel,
         [](QMessageBox& box) { box.close(); }, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int buttons = 0;
        WhenShown driver([&](QWidget& modal) {
            auto* box = qobject_cast<QMessageBox*>(&modal);
            ASSERT_NE(box, nullptr);
            buttons = static_cast<int>(box->buttons().size());
            c.answer(*box);
        });
        const int index = platform::messageBox(QStringLiteral("确定要清除图片吗？"), c.flags);
        ASSERT_TRUE(driver.driven());
        ASSERT_FALSE(driver.gaveUp());
        EXPECT_EQ(index, c.expected_index);
        EXPECT_EQ(buttons, c.expected_buttons);
    }
}

// A folder holding one file of each kind the program reads or writes, and some it does not.
class QtFileDialogTest : public ::testing::Test {
  protected:
    QtFileDialogTest() {
        for (const char* name : {"a.bmp", "b.jpg", "c.gif", "d.png", "e.tiff", "f.txt", "g.exe",
                                 "h.sgi", "i.bmp.txt"}) {
            QFile file(folder.filePath(QString::fromLatin1(name)));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << name;
        }
    }
    platform::FileDialogRequest request(platform::FileDialogRequest::Kind kind,
                                        const QString& filter) const {
        platform::FileDialogRequest r;
        r.kind = kind;
        r.filter = filter;
        r.initial_folder = folder.path();
        return r;
    }
    // The names the dialog's file list shows now.
    static std::set<QString> shownFiles(QFileDialog& dialog) {
        std::set<QString> names;
        auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
        if (!view || !view->model()) return names;
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(root); ++row)
            names.insert(view->model()->index(row, 0, root).data().toString());
        return names;
    }
    // Waits (within the limit) for the list to show expected, and says what it shows then.
    static std::set<QString> waitForFiles(QFileDialog& dialog, const std::set<QString>& expected) {
        (void)QTest::qWaitFor([&] { return shownFiles(dialog) == expected; }, 5'000);
        return shownFiles(dialog);
    }
    QTemporaryDir folder;
};

TEST_F(QtFileDialogTest, TheOpenFilterShowsThePicturesTheEditorReads) {
    std::set<QString> shown;
    WhenShown driver([&](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        ASSERT_NE(dialog, nullptr);
        shown = waitForFiles(*dialog, {"a.bmp", "b.jpg", "c.gif"});
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    const auto chosen = platform::dialogs().fileDialog(
        request(platform::FileDialogRequest::Kind::Open, imageproc::kOpenDialogFilter));
    ASSERT_TRUE(driver.driven());
    ASSERT_FALSE(driver.gaveUp());
    EXPECT_EQ(shown, (std::set<QString>{"a.bmp", "b.jpg", "c.gif"}));
    EXPECT_FALSE(chosen.has_value());  // Escape cancels
}

TEST_F(QtFileDialogTest, EachSaveFilterShowsItsOwnFormat) {
    // The list starts with the first filter; the arrow key moves on to the next ones.
    std::vector<std::set<QString>> shown;
    WhenShown driver([&](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        ASSERT_NE(dialog, nullptr);
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        EXPECT_EQ(types->count(), static_cast<int>(capture::kPictureFormats.size()));
        shown.push_back(waitForFiles(*dialog, {"a.bmp"}));
        QTest::keyClick(types, Qt::Key_Down);
        shown.push_back(waitForFiles(*dialog, {"b.jpg"}));
        QTest::keyClick(types, Qt::Key_Down);
        shown.push_back(waitForFiles(*dialog, {"e.tiff"}));
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    const auto chosen = platform::dialogs().fileDialog(
        request(platform::FileDialogRequest::Kind::Save, capture::saveDialogFilter()));
    ASSERT_TRUE(driver.driven());
    ASSERT_FALSE(driver.gaveUp());
    EXPECT_EQ(shown, (std::vector<std::set<QString>>{{"a.bmp"}, {"b.jpg"}, {"e.tiff"}}));
    EXPECT_FALSE(chosen.has_value());
}

TEST_F(QtFileDialogTest, ATypedNameGetsAPlainDefaultExtensionOrForAPatternTheFiltersOne) {
    struct Case {
        QString default_extension;
        QString typed;
        QString expected_name;
    };
    const Case cases[] = {
        {QStringLiteral("exe"), QStringLiteral("clip"), QStringLiteral("clip.exe")},
        {QStringLiteral("exe"), QStringLiteral("clip.exe"), QStringLiteral("clip.exe")},
        {QStringLiteral("*.bmp"), QStringLiteral("shot"), QStringLiteral("shot.exe")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        WhenShown driver([&](QWidget& modal) {
            auto* name = modal.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->clear();
            QTest::keyClicks(name, c.typed);
            QTest::keyClick(name, Qt::Key_Return);
        });
        auto r = request(platform::FileDialogRequest::Kind::Save,
                         QStringLiteral("录象文件(*.exe)|*.exe"));
        r.default_extension = c.default_extension;
        const auto chosen = platform::dialogs().fileDialog(r);
        ASSERT_TRUE(driver.driven());
        ASSERT_FALSE(driver.gaveUp());
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(*chosen, folder.filePath(c.expected_name));
    }
}

TEST_F(QtFileDialogTest, SizesAndDatesAreChineseAndEveryColumnShowsItsTextInFull) {
    ASSERT_TRUE(kInPlainLocale);
    ASSERT_NE(QLocale::system().language(), QLocale::Chinese);
    ASSERT_TRUE(program::installQtChineseTexts());  // as the program does at its start
    const QDateTime modified(QDate(2026, 12, 13), QTime(3, 16, 22));
    {
        QFile file(folder.filePath(QStringLiteral("a.bmp")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(70, 'x'));
        ASSERT_TRUE(file.flush());  // before the time is set, or the write sets it anew
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    QString size_text;
    QString date_text;
    QSize dialog_size;
    bool columns_fit = false;
    WhenShown driver([&](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        ASSERT_NE(dialog, nullptr);
        dialog->setViewMode(QFileDialog::Detail);
        auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(details, nullptr);
        const auto row_of_a = [details]() -> int {
            const QAbstractItemModel* list = details->model();
            for (int row = 0; row < list->rowCount(details->rootIndex()); ++row)
                if (list->index(row, 0, details->rootIndex()).data() == QStringLiteral("a.bmp"))
                    return row;
            return -1;
        };
        // The folder is read on a thread of Qt's; the columns are fitted once it is.
        columns_fit = QTest::qWaitFor(
            [&] {
                if (row_of_a() < 0) return false;
                for (int column = 1; column < 4; ++column)
                    if (details->header()->sectionSize(column) <
                        static_cast<QAbstractItemView*>(details)->sizeHintForColumn(column))
                        return false;
                return true;
            },
            5'000);
        const int row = row_of_a();
        ASSERT_GE(row, 0);
        size_text = details->model()->index(row, 1, details->rootIndex()).data().toString();
        date_text = details->model()->index(row, 3, details->rootIndex()).data().toString();
        dialog_size = dialog->size();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    (void)platform::dialogs().fileDialog(
        request(platform::FileDialogRequest::Kind::Open, imageproc::kOpenDialogFilter));
    ASSERT_TRUE(driver.driven());
    ASSERT_FALSE(driver.gaveUp());

    const QLocale chinese(QLocale::Chinese, QLocale::China);
    EXPECT_EQ(date_text, chinese.toString(modified, QLocale::ShortFormat));
    EXPECT_NE(date_text, QLocale::c().toString(modified, QLocale::ShortFormat));
    EXPECT_EQ(size_text, chinese.formattedDataSize(70));
    EXPECT_FALSE(size_text.contains(QStringLiteral("bytes"))) << size_text.toStdString();
    // Larger than Qt's own 600 x 408, at which the columns were cut.
    EXPECT_GT(dialog_size.width(), 600);
    EXPECT_TRUE(columns_fit);
}

}  // namespace
