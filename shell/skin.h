// The window dress: the skin kit library (our own, carried by the program and written beside
// it when missing) and the 58 built-in skins. Nothing here is reported: without the library
// the windows keep their plain look.
#pragma once

#include <QByteArray>
#include <QString>

#include "platform/bytes.h"

namespace shell {

inline constexpr int kSkinCount = 58;
inline constexpr int kStartUpSkinNumber = 34;
inline const QString kSkinLibraryFileName = QStringLiteral("SkinH_EL.dll");

// SkinTable: a copy of skin block `number` (1 to 58); empty for any other number.
QByteArray skinBlock(int number);

// The skin kit library's bytes as the program carries them.
platform::ByteView skinLibraryBytes();
// Where the library lies: directly in the program's folder.
QString skinLibraryPath();

// Writes the library beside the program unless a file of that name is there already (which is
// then used whatever it holds).
void EnsureSkinLibrary();
// Hands skin `number` to the kit; a number outside 1 to 58 hands it no skin (null, 0 bytes).
void AttachSkin(int number);
// Switches the kit's aero look on.
void EnableSkinAero();

}  // namespace shell
