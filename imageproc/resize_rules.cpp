/*
 * Turns the text of the resize boxes into numbers and back, and checks a requested size.
 * textToNumber reads a box leniently. ratioFromNumber and aspectRatio keep the ratio as a float
 * that is 0 when it is unusable. followingHeight and followingWidth round the other side through
 * wholeText, which refuses results too large to print exactly. acceptableSize applies the side and
 * pixel-count limits.
 */
#include "imageproc/resize_rules.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace imageproc::resize_rules {

namespace {
// Larger whole numbers have no exact text of digits in a double; no box needs them.
constexpr double kLargestWholeText = 1e15;
}  // namespace

double textToNumber(const QString& text) {
    const std::string utf8 = text.toStdString();
    const char* p = utf8.data();
    const char* const end = p + utf8.size();
    while (p != end && (*p == ' ' || *p == '\t')) ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // Only digits or a decimal point may start the number ("inf" and "nan" are no numbers here).
    const bool digit_first = p != end && *p >= '0' && *p <= '9';
    // A point needs a digit right after it, so "." or ".e5" gives 0 while ".5" reads as 0.5.
    const bool point_first = p + 1 < end && p[0] == '.' && p[1] >= '0' && p[1] <= '9';
    if (!digit_first && !point_first) return 0.0;
    double value = 0.0;
    // The sign was stripped above and is applied afterwards; from_chars stops at the first
    // character it cannot use, so "12px" reads as 12.
    const auto [stop, error] = std::from_chars(p, end, value, std::chars_format::general);
    (void)stop;
    // A number beyond double range, such as "1e400", fails here and gives 0.
    if (error != std::errc()) return 0.0;
    return negative ? -value : value;
}

QString wholeNumberText(double whole_number) {
    // wholeText passes only finite whole values of at most 1e15, which fit in long long.
    return QString::number(static_cast<long long>(whole_number));
}

double rounded(double x) {
    return std::round(x);
}

float ratioFromNumber(double number) {
    if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max())
        return 0.0f;
    return static_cast<float>(number);
}

float aspectRatio(double width_px, double height_px) {
    // A height of 0 gives an infinite or NaN quotient, which ratioFromNumber turns into 0.
    return ratioFromNumber(width_px / height_px);
}

QString ratioText(float ratio) {
    return QString::number(static_cast<double>(ratio), 'f', 3);
}

namespace {
std::optional<QString> wholeText(double value) {
    const double whole = rounded(value);
    if (!std::isfinite(whole) || std::fabs(whole) > kLargestWholeText) return std::nullopt;
    return wholeNumberText(whole);
}
}  // namespace

std::optional<QString> followingHeight(double width, float ratio) {
    if (ratio == 0.0f) return std::nullopt;
    return wholeText(width / static_cast<double>(ratio));
}

std::optional<QString> followingWidth(double height, float ratio) {
    if (ratio == 0.0f) return std::nullopt;
    return wholeText(height * static_cast<double>(ratio));
}

std::optional<QSize> acceptableSize(double width, double height) {
    // The ranges are written negated so that a NaN side fails. The bound 16385 lets 16384.9
    // through, which trunc makes 16384.
    if (!(width >= 1.0 && width < kMaxSide_px + 1.0)) return std::nullopt;
    if (!(height >= 1.0 && height < kMaxSide_px + 1.0)) return std::nullopt;
    const int width_px = static_cast<int>(std::trunc(width));
    const int height_px = static_cast<int>(std::trunc(height));
    // 16384 x 2441 = 39,993,344 passes, while 16384 x 2442 = 40,009,728 is refused.
    if (static_cast<long long>(width_px) * height_px > kMaxPixels) return std::nullopt;
    return QSize(width_px, height_px);
}

}  // namespace imageproc::resize_rules
