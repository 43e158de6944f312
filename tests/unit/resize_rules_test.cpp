// The resize dialog's arithmetic: reading the boxes, the ratio kept as a 32-bit float, the
// side that follows the other, and the sizes the editor accepts.
#include "imageproc/resize_rules.h"

#include <gtest/gtest.h>

namespace {

namespace rules = imageproc::resize_rules;

TEST(ResizeRules, BoxTextsReadAsTheNumberTheyStartWith) {
    const std::pair<const char*, double> cases[] = {
        {"640", 640}, {"320.9", 320.9}, {" 12", 12},   {"+7", 7},    {"-3", -3},  {"12px", 12},
        {".5", 0.5},  {"0.", 0},        {"1e3", 1000}, {"", 0},      {"abc", 0},  {"inf", 0},
        {"nan", 0},   {"-", 0},         {".", 0},      {"1e999", 0}, {"0x10", 0}, {"宽", 0},
    };
    for (const auto& [text, number] : cases)
        EXPECT_DOUBLE_EQ(rules::textToNumber(QString::fromUtf8(text)), number) << text;
}

TEST(ResizeRules, WorkedExamplesOfTheRatio) {
    // 640 x 480 opens with 1.333; the ratio is kept as the float 1.3333334.
    const float ratio = rules::aspectRatio(640, 480);
    EXPECT_EQ(ratio, 1.3333334f);
    EXPECT_EQ(rules::ratioText(ratio), QStringLiteral("1.333"));
    EXPECT_EQ(rules::followingHeight(320, ratio), QStringLiteral("240"));  // 239.99999
    EXPECT_EQ(rules::followingWidth(120, ratio), QStringLiteral("160"));
    // A typed ratio of 2 keeps the width 640 and makes the height 320.
    EXPECT_EQ(rules::followingHeight(640, rules::ratioFromNumber(2)), QStringLiteral("320"));
    // 300 x 900 shows 0.333; typing 0.333 back gives 901 (300 / 0.333 = 900.9).
    EXPECT_EQ(rules::ratioText(rules::aspectRatio(300, 900)), QStringLiteral("0.333"));
    EXPECT_EQ(rules::followingHeight(300, rules::ratioFromNumber(0.333)), QStringLiteral("901"));
}

TEST(ResizeRules, NoDivisionByAZeroOrEndlessRatio) {
    EXPECT_EQ(rules::aspectRatio(640, 0), 0.0f);
    EXPECT_EQ(rules::ratioFromNumber(1e300), 0.0f);
    EXPECT_EQ(rules::followingHeight(640, 0.0f), std::nullopt);  // typing "0." on the way to "0.5"
    EXPECT_EQ(rules::followingWidth(480, 0.0f), std::nullopt);
    EXPECT_EQ(rules::followingWidth(1e300, 1e30f), std::nullopt);  // no digits for that
    EXPECT_EQ(rules::followingHeight(640, 1e30f), QStringLiteral("0"));
}

TEST(ResizeRules, AcceptableSizes) {
    struct Case {
        double width, height;
        std::optional<QSize> size;
    } cases[] = {
        {320.9, 240, QSize(320, 240)},
        {1, 1, QSize(1, 1)},
        {16384, 2441, QSize(16384, 2441)},
        {0, 100, std::nullopt},
        {0.9, 100, std::nullopt},
        {-5, 100, std::nullopt},
        {100, 16385, std::nullopt},
        {16384, 16384, std::nullopt},  // more than 40 million pixels
        {1e300, 5, std::nullopt},
        {std::nan(""), 5, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules::acceptableSize(c.width, c.height), c.size) << c.width << " x " << c.height;
}

}  // namespace
