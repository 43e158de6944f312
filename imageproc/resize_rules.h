// The arithmetic of the resize dialog, apart from its widgets: reading a box's text as a
// number, the width-to-height ratio and the side that follows the other, and the sizes the
// editor accepts for its picture.
#pragma once

#include <QSize>
#include <QString>
#include <optional>

namespace imageproc::resize_rules {

// The number a box's text starts with, as a double: leading blanks, an optional sign, digits
// with an optional fraction and exponent ("320.9" 320.9, "12px" 12). 0 when the text starts
// with no number or the number is out of range.
double textToNumber(const QString& text);

// The text of a whole number: its decimal digits, no fraction.
QString wholeNumberText(double whole_number);

// rounded(x): to the nearest whole number, halves away from zero.
double rounded(double x);

// A number as the 32-bit float ratio the dialog keeps; 0 when it is not finite or beyond the
// float range, so that it never divides anything.
float ratioFromNumber(double number);
// Width divided by height as such a ratio (0 for a height of 0).
float aspectRatio(double width_px, double height_px);

// The ratio as the ratio box shows it: three decimals, no thousands separators.
QString ratioText(float ratio);

// The height that goes with width at ratio (rounded(width / ratio)), or nullopt when the ratio
// is 0 or the result is not a finite number the box can show.
std::optional<QString> followingHeight(double width, float ratio);
// The width that goes with height at ratio (rounded(height * ratio)), nullopt likewise.
std::optional<QString> followingWidth(double height, float ratio);

// The largest picture the editor makes: each side at most 16384 pixels and at most 40 million
// pixels in all (some 120 MB as a snapshot, which undo keeps twice).
inline constexpr int kMaxSide_px = 16384;
inline constexpr long long kMaxPixels = 40'000'000;

// The size that trunc(width) x trunc(height) gives, or nullopt when a side is below 1 or the
// picture is larger than the limits above.
std::optional<QSize> acceptableSize(double width, double height);

}  // namespace imageproc::resize_rules
