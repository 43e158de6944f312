/*
 * Decodes skin blocks and their palette text. parseSkinBlock checks the header, then walks the
 * sections in order and keeps the text of the four known tags. A later section with the same tag
 * replaces an earlier one, and a section that runs past the end fails the whole block.
 * paletteFromText lays the valid lines over a copy of base.
 */
#include "skinkit/skin_format.h"

#include <QColor>
#include <QMetaEnum>
#include <QStringList>
#include <cstdint>
#include <cstring>

namespace skinkit {

namespace {

constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kSectionHeaderSize = 8;

std::uint32_t readLe32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

std::optional<SkinDocument> parseSkinBlock(const unsigned char* bytes, std::size_t count) {
    if (bytes == nullptr || count < kHeaderSize) return std::nullopt;
    if (std::memcmp(bytes, kSkinMagic, sizeof kSkinMagic) != 0) return std::nullopt;
    if (bytes[4] != kSkinFormatVersion) return std::nullopt;
    // Bytes 6 and 7 hold the count little-endian, so 0x03 0x00 gives 3. Byte 5 is not read, and
    // bytes after the last section are ignored.
    const unsigned section_count = bytes[6] | (bytes[7] << 8);

    SkinDocument skin;
    std::size_t offset = kHeaderSize;
    for (unsigned i = 0; i < section_count; ++i) {
        // count - offset cannot wrap, because each earlier step kept offset within count. With
        // count 20 and offset 16, only 4 bytes are left, too few for a section header.
        if (count - offset < kSectionHeaderSize) return std::nullopt;
        const unsigned char* tag = bytes + offset;
        const std::size_t length = readLe32(bytes + offset + 4);
        offset += kSectionHeaderSize;
        // A huge length from the file fails here instead of overflowing offset.
        if (length > count - offset) return std::nullopt;
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(bytes + offset),
                                               static_cast<qsizetype>(length));
        offset += length;
        if (std::memcmp(tag, "NAME", 4) == 0)
            skin.name = text;
        else if (std::memcmp(tag, "PALT", 4) == 0)
            skin.palette_text = text;
        else if (std::memcmp(tag, "QSS ", 4) == 0)
            skin.style_sheet = text;
        else if (std::memcmp(tag, "AERO", 4) == 0)
            skin.aero_style_sheet = text;
    }
    return skin;
}

QPalette paletteFromText(const QString& text, const QPalette& base) {
    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    const QMetaEnum groups = QMetaEnum::fromType<QPalette::ColorGroup>();
    QPalette palette = base;
    for (const QString& raw_line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString line = raw_line.trimmed();
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // -1 means there is no '=', and 0 means the key is empty; either one skips the line.
        if (equals <= 0) continue;
        QString key = line.left(equals).trimmed();
        const QColor colour = QColor::fromString(line.mid(equals + 1).trimmed());
        if (!colour.isValid()) continue;

        int group = QPalette::All;
        const qsizetype colon = key.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            bool known = false;
            group = groups.keyToValue(key.left(colon).toLatin1().constData(), &known);
            // Only Active, Disabled and Inactive pass. An unknown name, or Current or All used as
            // a prefix, skips the line.
            if (!known || group < 0 || group >= QPalette::NColorGroups) continue;
            key = key.mid(colon + 1);
        }
        bool known = false;
        // Names must match Qt's enumerator names exactly, so "Disabled:Text=#808080" sets Text in
        // the disabled group only.
        const int role = roles.keyToValue(key.toLatin1().constData(), &known);
        if (!known || role < 0 || role >= QPalette::NColorRoles || role == QPalette::NoRole)
            continue;
        if (group == QPalette::All)
            palette.setColor(static_cast<QPalette::ColorRole>(role), colour);
        else
            palette.setColor(static_cast<QPalette::ColorGroup>(group),
                             static_cast<QPalette::ColorRole>(role), colour);
    }
    return palette;
}

}  // namespace skinkit
