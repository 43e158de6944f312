#include "shell/skin.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/native_library.h"
#include "platform/paths.h"
#include "skinkit/embedded/embedded_skin_kit.h"

namespace shell {

namespace {

// The kit's functions, as the kit library exports them.
using AttachResFunction = int (*)(const unsigned char* bytes, int count, const char* password, int,
                                  int, int);
using SetAeroFunction = int (*)(int on);

template <typename Function>
Function kitFunction(const char* name) {
    return reinterpret_cast<Function>(platform::libraryFunction(skinLibraryPath(), name));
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

QString skinLibraryPath() {
    return platform::runDirectory() + QLatin1Char('/') + kSkinLibraryFileName;
}

void EnsureSkinLibrary() {
    const QString path = skinLibraryPath();
    // Anything of that name counts, also a broken link: it is not ours to replace.
    if (QFileInfo(path).exists() || QFileInfo(path).isSymLink()) return;
    // Written beside its place and renamed into it, so no half library is ever loaded. A
    // library needs no execute bit to be loaded.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    const platform::ByteView bytes = skinLibraryBytes();
    const auto size = static_cast<qint64>(bytes.size());
    if (file.write(reinterpret_cast<const char*>(bytes.data()), size) != size) {
        file.cancelWriting();
        return;
    }
    file.commit();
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
