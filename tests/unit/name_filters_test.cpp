// The file dialogs' filter texts ("label|pattern|...") as Qt's name filters: every label shows
// its patterns once, in the form Qt reads them from.
#include <gtest/gtest.h>

#include "platform/dialogs.h"

namespace {

TEST(NameFilters, EachLabelShowsItsPatternsOnceInQtsForm) {
    struct Row {
        const char* filter;
        QStringList expected;
    } rows[] = {
        // Labels that end with their pattern stay as they are.
        {"BMP文件(*.bmp)|*.bmp|JPEG文件(*.jpg)|*.jpg",
         {QStringLiteral("BMP文件(*.bmp)"), QStringLiteral("JPEG文件(*.jpg)")}},
        {"录象文件(*.exe)|*.exe", {QStringLiteral("录象文件(*.exe)")}},
        // The editor's open dialog lists its patterns with commas: Qt's spaces instead.
        {"图象文件(*.bmp,*.jpg,*.gif)|*.bmp;*.jpg;*.gif",
         {QStringLiteral("图象文件(*.bmp *.jpg *.gif)")}},
        // A label without its patterns, or with other ones, gets them added.
        {"图片|*.png;*.bmp", {QStringLiteral("图片 (*.png *.bmp)")}},
        {"图片(所有)|*.png", {QStringLiteral("图片(所有) (*.png)")}},
        // A label without its pattern is dropped.
        {"BMP文件(*.bmp)|*.bmp|孤立", {QStringLiteral("BMP文件(*.bmp)")}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(platform::qtNameFilters(QString::fromUtf8(row.filter)), row.expected)
            << row.filter;
    }
}

}  // namespace
