#include "shell/skin.h"

#include <sys/stat.h>

#include <QFile>
#include <cerrno>

#include "platform/native_library.h"
#include "platform/paths.h"
#include "platform/program_home.h"
#include "platform/safe_write.h"
#include "skinkit/embedded/embedded_skin_kit.h"

namespace shell {

namespace {

// The kit's functions, as the kit library exports them.
using AttachResFunction = int (*)(const unsigned char* bytes, int count, const char* password, int,
                                  int, int);
using SetAeroFunction = int (*)(int on);

platform::ByteView g_kit_bytes_for_tests;

// The kit is always the one the program carries, loaded from a sealed anonymous file: a file
// under the library's name (written by an earlier start, cut or damaged by a crash during a
// copy, or put there by somebody else) is never handed to the dynamic loader, which a damaged
// library can crash before any window appears.
template <typename Function>
Function kitFunction(const char* name) {
    const platform::ByteView kit =
        g_kit_bytes_for_tests.empty() ? skinLibraryBytes() : g_kit_bytes_for_tests;
    return reinterpret_cast<Function>(
        platform::embeddedLibraryFunction(kit, kSkinLibraryFileName.toUtf8().constData(), name));
}

}  // namespace

QByteArray skinBlock(int number) {
    if (number < 1 || number > kSkinCount) return {};
    QFile block(QStringLiteral(":/skins/%1.she").arg(number, 2, 10, QLatin1Char('0')));
    if (!block.open(QIODevice::ReadOnly)) return {};
    return block.readAll();
}

platform::ByteView skinLibraryBytes() {
    return skinkit::embeddedSkinKit();
}

void setSkinLibraryBytesForTests(platform::ByteView kit) {
    g_kit_bytes_for_tests = kit;
}

QString skinLibraryPath() {
    return platform::runDirectory() + QLatin1Char('/') + kSkinLibraryFileName;
}

void EnsureSkinLibrary() {
    // An installed program's folder is not the user's to write.
    if (platform::programHome().kind != platform::HomeKind::Portable) return;
    // Anything of that name counts, also a broken link or a pipe: it is not ours to replace,
    // and it is never opened here.
    const QString path = skinLibraryPath();
    struct stat st {};
    if (lstat(QFile::encodeName(path).constData(), &st) == 0 || errno != ENOENT) return;
    // Written beside its place and given the name only while the name is still free, so no
    // half library is ever loaded and nothing that appears meanwhile is replaced. A library
    // needs no execute bit to be loaded.
    platform::SafeWriteOptions options;
    options.replace_existing = false;
    options.mode = 0644;
    (void)platform::writeFileSafely(path, skinLibraryBytes(), options);
}

void AttachSkin(int number) {
    EnsureSkinLibrary();
    // The kit takes what it needs during the call; the copy goes when this returns.
    const QByteArray copy = skinBlock(number);
    const auto* address =
        copy.isEmpty() ? nullptr : reinterpret_cast<const unsigned char*>(copy.constData());
    if (auto attach = kitFunction<AttachResFunction>("SkinH_AttachRes"))
        attach(address, static_cast<int>(copy.size()), "", 0, 0, 0);
}

void EnableSkinAero() {
    EnsureSkinLibrary();
    if (auto set_aero = kitFunction<SetAeroFunction>("SkinH_SetAero")) set_aero(1);
}

}  // namespace shell
