// The reasons that failure messages give for a failed system call: Chinese texts of our own
// for the common errno values, the number for the rest.
#include "platform/system_error_text.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(SystemErrorText, CommonValuesHaveChineseTextsAndTheRestKeepTheirNumber) {
    const struct {
        int error;
        const char* text;
    } rows[] = {
        {0, ""},
        {EACCES, "没有权限"},
        {EPERM, "没有权限"},
        {ENOENT, "文件或文件夹不存在"},
        {ENOSPC, "磁盘空间不足"},
        {EFBIG, "文件太大"},
        {EROFS, "磁盘是只读的"},
        {ENAMETOOLONG, "文件名太长"},
        {EIO, "读写磁盘时出错"},
        {EPROTO, "系统错误 71"},
        {12345, "系统错误 12345"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(platform::systemErrorText(row.error), QString::fromUtf8(row.text)) << row.error;
}

TEST(SystemErrorText, NoValueFallsBackToTheSystemsEnglish) {
    // Whatever the value, the text is either ours or the number: no Latin letters.
    for (int error = 1; error < 134; ++error) {
        const QString text = platform::systemErrorText(error);
        EXPECT_FALSE(text.isEmpty()) << error;
        for (QChar c : text) EXPECT_FALSE(c.isLetter() && c.unicode() < 0x80) << error;
    }
}

}  // namespace
