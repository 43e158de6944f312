// The window dress: the skin kit library (our own, carried by the program, loaded from memory,
// and in a portable home also written beside the program when missing) and the 58 built-in
// skins. Nothing here is reported: without the kit the windows keep their plain look.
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
// Tests hand the kit a stand-in library's bytes (living as long as the program); empty bytes
// go back to the carried kit.
void setSkinLibraryBytesForTests(platform::ByteView kit);
// Where the library lies in a portable home: directly in the program's folder.
QString skinLibraryPath();

// In a portable home, writes the library beside the program unless a file of that name is
// there already (which is then left as it lies). The kit that dresses the windows is the
// carried one in any case.
void EnsureSkinLibrary();
// Hands skin `number` to the kit; a number outside 1 to 58 hands it no skin (null, 0 bytes).
void AttachSkin(int number);
// Switches the kit's aero look on.
void EnableSkinAero();

}  // namespace shell
