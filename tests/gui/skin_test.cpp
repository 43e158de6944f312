// The window dress: the skin kit library written beside the program, the skins handed to it,
// and the look it gives the widgets (offscreen, with the real kit and with a recording stand-in).
#include "shell/skin.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolBar>
#include <climits>

#include "capture/image_view.h"
#include "platform/native_library.h"
#include "recording/recording_busy_note.h"
#include "shell/main_window.h"
#include "skinkit/skin_format.h"
#include "support/fake_services.h"
#include "support/file_bytes.h"
#include "support/test_folders.h"

namespace {

using testing_support::readFile;

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray carriedLibrary() {
    const platform::ByteView bytes = shell::skinLibraryBytes();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

mode_t modeOf(const QString& path) {
    struct stat st {};
    return stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Each test starts undressed in a program folder of its own; the kit dresses the whole
// application, so its look is taken off again afterwards.
class SkinTest : public ::testing::Test {
  protected:
    void TearDown() override {
        qApp->setStyleSheet(QString());
        QApplication::setPalette(QPalette());
        for (const QByteArray& name : qApp->dynamicPropertyNames())
            if (name.startsWith("fakeKit.")) qApp->setProperty(name.constData(), QVariant());
    }

    QString libraryPath() const { return program.filePath(shell::kSkinLibraryFileName); }

    // The recording stand-in, placed under the library's name with the given mode.
    void placeFakeKit(mode_t mode) {
        ASSERT_TRUE(QFile::copy(QStringLiteral(QH_FAKE_SKIN_KIT_PATH), libraryPath()));
        ASSERT_EQ(chmod(QFile::encodeName(libraryPath()).constData(), mode), 0);
    }

    testing_support::ProgramFolder program;
};

TEST_F(SkinTest, FirstStartWritesTheCarriedLibraryBesideTheProgram) {
    const QByteArray built = readFile(QCoreApplication::applicationDirPath() +
                                      QStringLiteral("/../embedded/qh-skinkit.so"));
    ASSERT_FALSE(built.isEmpty());
    EXPECT_EQ(carriedLibrary(), built);
    EXPECT_TRUE(
        built.startsWith("\x7f"
                         "ELF"));

    shell::EnsureSkinLibrary();
    EXPECT_EQ(shell::skinLibraryPath(), libraryPath());
    EXPECT_EQ(readFile(libraryPath()), built);
    EXPECT_EQ(modeOf(libraryPath()), 0644u);
    // Written beside its place and renamed: no temporary file is left behind.
    EXPECT_EQ(
        QDir(program.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{shell::kSkinLibraryFileName});
    // The written library is one the program loads.
    EXPECT_NE(platform::libraryFunction(libraryPath(), "SkinH_AttachRes"), nullptr);
    EXPECT_NE(platform::libraryFunction(libraryPath(), "SkinH_SetAero"), nullptr);
}

TEST_F(SkinTest, EachLibraryFileIsLoadedOnceAndKeepsItsOwnFunctions) {
    shell::EnsureSkinLibrary();
    void* real_kit = platform::libraryFunction(libraryPath(), "SkinH_SetAero");
    ASSERT_NE(real_kit, nullptr);
    EXPECT_EQ(platform::libraryFunction(libraryPath(), "SkinH_SetAero"), real_kit);

    QTemporaryDir elsewhere;
    const QString fake_path = elsewhere.filePath(shell::kSkinLibraryFileName);
    ASSERT_TRUE(QFile::copy(QStringLiteral(QH_FAKE_SKIN_KIT_PATH), fake_path));
    ASSERT_EQ(chmod(QFile::encodeName(fake_path).constData(), 0644), 0);
    void* fake_kit = platform::libraryFunction(fake_path, "SkinH_SetAero");
    ASSERT_NE(fake_kit, nullptr);
    EXPECT_NE(fake_kit, real_kit);
    EXPECT_EQ(platform::libraryFunction(fake_path, "NoSuchFunction"), nullptr);
}

TEST_F(SkinTest, AFileOfThatNameIsKeptAsItIsAndNoLibraryInItIsQuietlyNotLoaded) {
    const QByteArray elf_head = carriedLibrary().left(64);
    const struct {
        const char* what;
        QByteArray content;
    } cases[] = {
        {"empty", QByteArray()},
        {"text", QByteArray("not a library\n")},
        {"ELF header alone", elf_head},
        {"half the library", carriedLibrary().left(carriedLibrary().size() / 2)},
        {"noise", QByteArray(300000, '\xa5')},
    };
    for (const auto& c : cases) {
        testing_support::ProgramFolder folder;
        const QString path = folder.filePath(shell::kSkinLibraryFileName);
        ASSERT_TRUE(writeFile(path, c.content)) << c.what;
        ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0600), 0);
        const QDateTime written = QFileInfo(path).lastModified();

        shell::AttachSkin(shell::kStartUpSkinNumber);
        shell::EnableSkinAero();

        EXPECT_EQ(readFile(path), c.content) << c.what;
        EXPECT_EQ(QFileInfo(path).lastModified(), written) << c.what;
        EXPECT_EQ(modeOf(path), 0600u) << c.what;
        EXPECT_TRUE(qApp->styleSheet().isEmpty()) << c.what;
    }
}

TEST_F(SkinTest, TheKitGetsACopyOfTheChosenSkinOrNoSkinAtAll) {
    placeFakeKit(0644);
    const struct {
        int number;
        bool skin_expected;
    } cases[] = {{34, true},  {1, true},   {58, true},      {0, false},
                 {59, false}, {-1, false}, {INT_MIN, false}};
    for (const auto& c : cases) {
        shell::AttachSkin(c.number);
        const QByteArray received = qApp->property("fakeKit.bytes").toByteArray();
        if (c.skin_expected) {
            EXPECT_FALSE(qApp->property("fakeKit.addressIsNull").toBool()) << c.number;
            EXPECT_EQ(received, shell::skinBlock(c.number)) << c.number;
            EXPECT_TRUE(received.startsWith(".SHE")) << c.number;
        } else {
            EXPECT_TRUE(qApp->property("fakeKit.addressIsNull").toBool()) << c.number;
            EXPECT_TRUE(received.isEmpty()) << c.number;
        }
        EXPECT_EQ(qApp->property("fakeKit.count").toInt(), received.size()) << c.number;
        EXPECT_EQ(qApp->property("fakeKit.password").toByteArray(), QByteArray("")) << c.number;
        EXPECT_EQ(qApp->property("fakeKit.numbers").toList(), (QVariantList{0, 0, 0})) << c.number;
    }
    EXPECT_EQ(qApp->property("fakeKit.attachCalls").toInt(), static_cast<int>(std::size(cases)));

    shell::EnableSkinAero();
    EXPECT_EQ(qApp->property("fakeKit.aeroCalls").toInt(), 1);
    EXPECT_EQ(qApp->property("fakeKit.aero").toInt(), 1);
    // The stand-in was used as found: nothing rewrote it.
    EXPECT_EQ(readFile(libraryPath()), readFile(QStringLiteral(QH_FAKE_SKIN_KIT_PATH)));
}

TEST_F(SkinTest, ALibraryThatSomebodyElseCouldChangeIsNotLoaded) {
    const struct {
        const char* what;
        mode_t mode;
        bool loaded;
    } cases[] = {
        {"ours alone", 0644, true},
        {"writable by the group", 0664, false},
        {"writable by everybody", 0646, false},
    };
    for (const auto& c : cases) {
        testing_support::ProgramFolder folder;
        const QString path = folder.filePath(shell::kSkinLibraryFileName);
        ASSERT_TRUE(QFile::copy(QStringLiteral(QH_FAKE_SKIN_KIT_PATH), path));
        ASSERT_EQ(chmod(QFile::encodeName(path).constData(), c.mode), 0);
        qApp->setProperty("fakeKit.attachCalls", QVariant());
        shell::AttachSkin(shell::kStartUpSkinNumber);
        EXPECT_EQ(qApp->property("fakeKit.attachCalls").isValid(), c.loaded) << c.what;
    }
    // Another user's file; only root can give a file away to show this.
    if (geteuid() == 0) {
        testing_support::ProgramFolder folder;
        const QString path = folder.filePath(shell::kSkinLibraryFileName);
        ASSERT_TRUE(QFile::copy(QStringLiteral(QH_FAKE_SKIN_KIT_PATH), path));
        ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0644), 0);
        ASSERT_EQ(chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        qApp->setProperty("fakeKit.attachCalls", QVariant());
        shell::AttachSkin(shell::kStartUpSkinNumber);
        EXPECT_FALSE(qApp->property("fakeKit.attachCalls").isValid());
    }
}

TEST_F(SkinTest, ALinkOrAPipeUnderTheLibrarysNameIsNeitherFollowedNorWaitedOn) {
    // A planted link to a library that would pass every check, and a named pipe, which
    // would hold the start-up for ever if it were opened for reading.
    QTemporaryDir elsewhere;
    const QString planted = elsewhere.filePath(QStringLiteral("kit.so"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QH_FAKE_SKIN_KIT_PATH), planted));
    ASSERT_EQ(chmod(QFile::encodeName(planted).constData(), 0644), 0);
    for (const char* what : {"link", "pipe"}) {
        testing_support::ProgramFolder folder;
        const QString path = folder.filePath(shell::kSkinLibraryFileName);
        if (QByteArray(what) == "link")
            ASSERT_TRUE(QFile::link(planted, path));
        else
            ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        qApp->setProperty("fakeKit.attachCalls", QVariant());

        shell::AttachSkin(shell::kStartUpSkinNumber);
        shell::EnableSkinAero();

        EXPECT_FALSE(qApp->property("fakeKit.attachCalls").isValid()) << what;
        EXPECT_TRUE(QFileInfo(path).isSymLink() == (QByteArray(what) == "link")) << what;
        EXPECT_FALSE(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink()) << what;
    }
}

TEST_F(SkinTest, AFolderThatCannotBeWrittenLeavesTheWindowsUndressed) {
    testing_support::ProgramFolder folder;
    platform::setRunDirectoryForTests(folder.filePath(QStringLiteral("no such folder")));
    shell::AttachSkin(shell::kStartUpSkinNumber);
    shell::EnableSkinAero();
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(shell::skinLibraryPath()));
}

QColor pixel(QWidget* widget, QPoint at) {
    return widget->grab().toImage().pixelColor(at);
}

TEST_F(SkinTest, TheStartUpSkinDressesTheWindowsAndLeavesThePictureViewBlack) {
    testing_support::FakeServices services;
    QToolBar reference;
    reference.addAction(QStringLiteral("按钮"));
    reference.resize(200, 40);
    const QImage plain = reference.grab().toImage();

    shell::MainWindow window;  // dresses itself with skin 34 and the aero look
    EXPECT_EQ(readFile(libraryPath()), carriedLibrary());

    const auto skin = skinkit::parseSkinBlock(
        reinterpret_cast<const unsigned char*>(shell::skinBlock(34).constData()),
        static_cast<std::size_t>(shell::skinBlock(34).size()));
    ASSERT_TRUE(skin.has_value());
    const QPalette expected = skinkit::paletteFromText(skin->palette_text, QPalette());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), expected.color(QPalette::Window));
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight),
              expected.color(QPalette::Highlight));
    const QImage dressed = reference.grab().toImage();
    EXPECT_NE(dressed, plain);
    EXPECT_NE(dressed.pixelColor(150, 20), plain.pixelColor(150, 20));

    // The aero look: the toolbar is lit from above; without it the toolbar is one colour.
    EXPECT_NE(pixel(&reference, {150, 3}), pixel(&reference, {150, 36}));
    using SetAero = int (*)(int);
    auto set_aero = reinterpret_cast<SetAero>(
        platform::libraryFunction(shell::skinLibraryPath(), "SkinH_SetAero"));
    ASSERT_NE(set_aero, nullptr);
    set_aero(0);
    EXPECT_EQ(pixel(&reference, {150, 3}), pixel(&reference, {150, 36}));
    EXPECT_NE(pixel(&reference, {150, 20}), plain.pixelColor(150, 20));
    set_aero(1);

    // The client area keeps its height under the dressed menu bar, and the view stays black.
    EXPECT_EQ(window.client()->height(), shell::kClientHeight_px);
    QLabel* view = window.imageView()->pictureBox();
    EXPECT_EQ(view->geometry().topLeft(), QPoint(0, 42));
    const QImage view_picture = view->grab().toImage();
    for (QPoint corner :
         {QPoint(0, 0), QPoint(view_picture.width() - 1, 0), QPoint(0, view_picture.height() - 1),
          QPoint(view_picture.width() - 1, view_picture.height() - 1)})
        EXPECT_EQ(view_picture.pixelColor(corner), QColor(Qt::black))
            << corner.x() << "," << corner.y();
    const QImage canvas = window.imageView()->mainCanvas()->grab().toImage();
    EXPECT_EQ(canvas.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(canvas.pixelColor(1, 1), QColor(Qt::black));
}

TEST_F(SkinTest, TheBusyNoteStaysWhiteOnBlackUnderTheSkin) {
    testing_support::FakeServices services;
    shell::MainWindow window;  // dresses the application with the start-up skin
    ASSERT_FALSE(qApp->styleSheet().isEmpty());

    recording::RecordingBusyNote note;
    const QImage shown = note.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.pixelColor(2, 2), QColor(Qt::black));
    // The text's pixels: white where a stroke is solid, greys where it is smoothed, and no
    // colour of the skin anywhere.
    const QRect text_area = note.label()->geometry();
    int brightest = 0;
    int text_pixels = 0;
    for (int y = text_area.top(); y <= text_area.bottom(); ++y)
        for (int x = text_area.left(); x <= text_area.right(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            if (c == QColor(Qt::black)) continue;
            ++text_pixels;
            ASSERT_TRUE(c.red() == c.green() && c.green() == c.blue())
                << x << "," << y << " " << c.name().toStdString();
            brightest = std::max(brightest, c.red());
        }
    EXPECT_GT(text_pixels, 50);
    EXPECT_EQ(brightest, 255);
}

}  // namespace
