// The skin kit's block format: ".SHE", a version byte, a flags byte, a 16-bit section count,
// then sections of a 4-byte tag, a 32-bit length and UTF-8 text (little-endian throughout).
// scripts/make-skins.py writes the blocks and describes the sections.
#pragma once

#include <QPalette>
#include <QString>
#include <cstddef>
#include <optional>

namespace skinkit {

inline constexpr char kSkinMagic[4] = {'.', 'S', 'H', 'E'};
inline constexpr int kSkinFormatVersion = 1;

struct SkinDocument {
    QString name;
    QString palette_text;      // "Role=#rrggbb" or "Group:Role=#rrggbb" lines
    QString style_sheet;       // always applied
    QString aero_style_sheet;  // added while the aero look is on
};

// Reads a skin block; nothing when the bytes are not a whole block of this format. Sections
// of unknown tags are skipped.
std::optional<SkinDocument> parseSkinBlock(const unsigned char* bytes, std::size_t count);

// The palette lines laid over base; lines that name no known role, group or colour are skipped.
QPalette paletteFromText(const QString& text, const QPalette& base);

}  // namespace skinkit
