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
#include <algorithm>
#include <climits>

#include "capture/image_view.h"
#include "platform/native_library.h"
#include "platform/program_home.h"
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

// The kit that dresses the windows is always the carried one, loaded from memory: whatever lies
// under the library's name is left as it lies and never handed to the dynamic loader. A copy
// of full length whose second half is zeroed (a crash during a copy) used to crash the loader
// at every start.
TEST_F(SkinTest, AFileOfThatNameIsKeptAsItLiesNeverLoadedAndTheWindowsAreDressedAnyway) {
    const QByteArray carried = carriedLibrary();
    QByteArray zeroed_second_half = carried;
    std::fill(zeroed_second_half.begin() + carried.size() / 2, zeroed_second_half.end(), '\0');
    const QByteArray fake_kit = readFile(QStringLiteral(QH_FAKE_SKIN_KIT_PATH));
    ASSERT_FALSE(fake_kit.isEmpty());
    const struct {
        const char* what;
        QByteArray content;
        mode_t mode;
    } cases[] = {
        {"empty", QByteArray(), 0600},
        {"text", QByteArray("not a library\n"), 0600},
        {"ELF header alone", carried.left(64), 0600},
        {"half the library", carried.left(carried.size() / 2), 0600},
        {"full length, second half zeroed", zeroed_second_half, 0644},
        {"noise", QByteArray(300000, '\xa5'), 0600},
        {"another kit, ours alone", fake_kit, 0644},
        {"another kit, writable by everybody", fake_kit, 0646},
    };
    for (const auto& c : cases) {
        testing_support::ProgramFolder folder;
        const QString path = folder.filePath(shell::kSkinLibraryFileName);
        ASSERT_TRUE(writeFile(path, c.content)) << c.what;
        ASSERT_EQ(chmod(QFile::encodeName(path).constData(), c.mode), 0);
        const QDateTime written = QFileInfo(path).lastModified();
        qApp->setStyleSheet(QString());
        qApp->setProperty("fakeKit.attachCalls", QVariant());

        shell::AttachSkin(shell::kStartUpSkinNumber);
        shell::EnableSkinAero();

        EXPECT_EQ(readFile(path), c.content) << c.what;
        EXPECT_EQ(QFileInfo(path).lastModified(), written) << c.what;
        EXPECT_EQ(modeOf(path), c.mode) << c.what;
        EXPECT_FALSE(qApp->property("fakeKit.attachCalls").isValid()) << c.what;
        EXPECT_FALSE(qApp->styleSheet().isEmpty()) << c.what;
    }
}

// The bytes of the recording stand-in, for as long as the program runs.
platform::ByteView fakeKitBytes() {
    static const QByteArray bytes = readFile(QStringLiteral(QH_FAKE_SKIN_KIT_PATH));
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()),
            static_cast<std::size_t>(bytes.size())};
}

TEST_F(SkinTest, TheKitGetsACopyOfTheChosenSkinOrNoSkinAtAll) {
    ASSERT_FALSE(fakeKitBytes().empty());
    shell::setSkinLibraryBytesForTests(fakeKitBytes());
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
    shell::setSkinLibraryBytesForTests({});
}

TEST_F(SkinTest, ALinkOrAPipeUnderTheLibrarysNameIsNeitherFollowedNorWaitedOn) {
    // A planted link to a library, and a named pipe, which would hold the start-up for ever if
    // it were opened for reading.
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
        EXPECT_FALSE(qApp->styleSheet().isEmpty()) << what;
    }
}

// A program folder that cannot be written, and an installed program, whose folder is not the
// user's: nothing is written there and the windows wear the skin all the same.
TEST_F(SkinTest, WithoutAWritableProgramFolderTheWindowsAreDressedFromMemory) {
    testing_support::ProgramFolder folder;
    platform::setRunDirectoryForTests(folder.filePath(QStringLiteral("no such folder")));
    shell::AttachSkin(shell::kStartUpSkinNumber);
    shell::EnableSkinAero();
    EXPECT_FALSE(qApp->styleSheet().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(shell::skinLibraryPath()));

    qApp->setStyleSheet(QString());
    testing_support::ProgramFolder program_folder;
    QTemporaryDir user;
    const platform::ProgramHome installed{platform::HomeKind::Installed, user.path(), user.path(),
                                          user.path()};
    platform::setProgramHomeForTests(&installed);
    shell::AttachSkin(shell::kStartUpSkinNumber);
    shell::EnableSkinAero();
    platform::setProgramHomeForTests(nullptr);
    EXPECT_FALSE(qApp->styleSheet().isEmpty());
    EXPECT_TRUE(QDir(program_folder.path()).isEmpty());
    EXPECT_TRUE(QDir(user.path()).isEmpty());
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
    auto set_aero = reinterpret_cast<SetAero>(platform::embeddedLibraryFunction(
        shell::skinLibraryBytes(), "SkinH_EL.dll", "SkinH_SetAero"));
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
