// The 58 built-in skins and the kit's reading of a skin block.
#include <gtest/gtest.h>

#include <QColor>
#include <QPalette>
#include <QSet>
#include <climits>

#include "shell/skin.h"
#include "skinkit/skin_format.h"

namespace {

// QByteArray::size() is never negative, so the cast to size_t keeps its value, and the bytes are
// handed over as unsigned char for the kit's reader.
std::optional<skinkit::SkinDocument> parse(const QByteArray& block) {
    return skinkit::parseSkinBlock(reinterpret_cast<const unsigned char*>(block.constData()),
                                   static_cast<std::size_t>(block.size()));
}

// Every role the palette text names, in every colour group.
std::vector<QColor> namedColours(const QString& palette_text) {
    // section(..., 1) keeps only the text between the first and second '=', so a line without '='
    // yields an empty string and an invalid QColor, which the caller's isValid check then catches.
    std::vector<QColor> colours;
    for (const QString& line : palette_text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        colours.push_back(QColor::fromString(line.section(QLatin1Char('='), 1)));
    return colours;
}

// Each number from 1 to kSkinCount must give a block that starts with the ".SHE" magic and parses,
// with a name, a style sheet that styles QToolBar, an aero sheet, and at least 20 palette lines
// whose colours are all valid and none black.
TEST(SkinTable, HoldsFiftyEightWholeSkinsAndNothingOutsideThem) {
    QSet<QByteArray> distinct;
    for (int number = 1; number <= shell::kSkinCount; ++number) {
        const QByteArray block = shell::skinBlock(number);
        ASSERT_TRUE(block.startsWith(".SHE")) << number;
        const auto skin = parse(block);
        ASSERT_TRUE(skin.has_value()) << number;
        EXPECT_FALSE(skin->name.isEmpty()) << number;
        EXPECT_TRUE(skin->style_sheet.contains(QStringLiteral("QToolBar"))) << number;
        EXPECT_FALSE(skin->aero_style_sheet.isEmpty()) << number;
        const std::vector<QColor> colours = namedColours(skin->palette_text);
        EXPECT_GE(colours.size(), 20u) << number;
        for (const QColor& colour : colours) {
            EXPECT_TRUE(colour.isValid()) << number;
            // The picture view is the one black thing in the window.
            EXPECT_NE(colour, QColor(Qt::black)) << number;
        }
        distinct.insert(block);
    }
    // The set holds whole blocks, so its size reaches kSkinCount only when no two skins are byte
    // for byte the same.
    EXPECT_EQ(distinct.size(), shell::kSkinCount);

    // 0 and 59 lie just outside 1..58, and INT_MIN and INT_MAX test that no arithmetic on the
    // number wraps into the table.
    for (int number : {0, 59, -1, -34, INT_MIN, INT_MAX})
        EXPECT_TRUE(shell::skinBlock(number).isEmpty()) << number;
}

TEST(SkinTable, TheStartUpSkinIsLightWithDarkText) {
    const auto skin = parse(shell::skinBlock(shell::kStartUpSkinNumber));
    ASSERT_TRUE(skin.has_value());
    // Starting from a default QPalette, the checks read lightnessF, which runs from 0 to 1.
    const QPalette palette = skinkit::paletteFromText(skin->palette_text, QPalette());
    EXPECT_GT(palette.color(QPalette::Window).lightnessF(), 0.85);
    EXPECT_GT(palette.color(QPalette::Base).lightnessF(), 0.95);
    EXPECT_LT(palette.color(QPalette::WindowText).lightnessF(), 0.25);
    EXPECT_LT(palette.color(QPalette::Text).lightnessF(), 0.25);
}

// The cases show the layout: magic in bytes 0 to 3, version at 4, section count at 6, and sections
// from byte 8, each a 4-byte tag and a 4-byte little-endian length.
TEST(SkinBlock, DamagedBlocksAreRefusedAndUnknownSectionsSkipped) {
    const QByteArray good = shell::skinBlock(shell::kStartUpSkinNumber);
    ASSERT_TRUE(parse(good).has_value());

    QByteArray other_magic = good;
    other_magic[1] = 'X';
    QByteArray other_version = good;
    other_version[4] = 2;
    QByteArray one_section_more = good;
    // The count grows by one with no section added, so the reader runs out of bytes looking for
    // it.
    one_section_more[6] = static_cast<char>(good[6] + 1);
    QByteArray overlong_section = good;
    // Byte 15 is the high byte of the first section's little-endian length, so 0x7f there makes it
    // about 0x7f000000 bytes.
    overlong_section[8 + 4 + 3] = 0x7f;  // the first section's length near 2 GB
    struct Case {
        const char* what;
        QByteArray block;
    };
    const Case refused[] = {
        {"empty", QByteArray()},
        {"header cut short", good.left(7)},
        {"other magic", other_magic},
        {"other version", other_version},
        {"a section header missing", one_section_more},
        {"last section cut short", good.chopped(1)},
        {"section longer than the block", overlong_section},
    };
    for (const Case& c : refused) EXPECT_FALSE(parse(c.block).has_value()) << c.what;
    EXPECT_FALSE(skinkit::parseSkinBlock(nullptr, 100).has_value());

    // A section of a tag the kit does not know is passed over.
    QByteArray with_extra = good;
    // The count grows and a section really follows: tag XTRA, length 3, then "abc". The explicit
    // size of 11 keeps the zero bytes that would otherwise end the string.
    with_extra[6] = static_cast<char>(good[6] + 1);
    with_extra += QByteArray(
        "XTRA\x03\x00\x00\x00"
        "abc",
        11);
    const auto extended = parse(with_extra);
    ASSERT_TRUE(extended.has_value());
    EXPECT_EQ(extended->style_sheet, parse(good)->style_sheet);
}

TEST(SkinBlock, PaletteLinesSetRolesAndSkipWhatTheyCannotRead) {
    QPalette base;
    base.setColor(QPalette::Text, QColor(1, 2, 3));
    // A line with no group sets the role in all three groups, and spaces around the group and the
    // '=' are allowed. Lines with an unreadable colour, an unknown role or group, or no '=' leave
    // the base palette as it was.
    const QPalette palette = skinkit::paletteFromText(QStringLiteral("Window=#102030\n"
                                                                     "  Disabled:Text = #405060\n"
                                                                     "Button=not a colour\n"
                                                                     "NoSuchRole=#ffffff\n"
                                                                     "Nowhere:Base=#ffffff\n"
                                                                     "NoRole=#ffffff\n"
                                                                     "a line without a value\n"),
                                                      base);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        EXPECT_EQ(palette.color(group, QPalette::Window), QColor(0x10, 0x20, 0x30)) << group;
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Text), QColor(0x40, 0x50, 0x60));
    // Only the Disabled group's Text was named, so the Active one keeps base's (1, 2, 3).
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::Text), QColor(1, 2, 3));
    EXPECT_EQ(palette.color(QPalette::Button), base.color(QPalette::Button));
    EXPECT_EQ(palette.color(QPalette::Base), base.color(QPalette::Base));
}

}  // namespace
