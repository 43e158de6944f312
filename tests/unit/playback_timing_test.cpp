// The player's arithmetic: speed factors, frame waits, texts, typed frame numbers.
#include "player/playback_timing.h"

#include <gtest/gtest.h>

namespace {

using namespace player;

TEST(ComputeFrameWait, SpeedCounterCyclesThroughOneTwoFour) {
    struct Row {
        std::int64_t counter;
        int factor;
        std::int32_t wait_for_150;
        const char* text;
    };
    // Counters 1, 2 and 3 give 1x, 2x and 4x, 4 starts the cycle again, and 0 gives 1x; the wait
    // is the delay over the factor, so 150 / 4 = 37.5 comes out as 37.
    for (const Row& row : {Row{1, 1, 150, "播放倍率：1X"}, Row{2, 2, 75, "播放倍率：2X"},
                           Row{3, 4, 37, "播放倍率：4X"}, Row{4, 1, 150, "播放倍率：1X"},
                           Row{5, 2, 75, "播放倍率：2X"}, Row{0, 1, 150, "播放倍率：1X"}}) {
        const FrameWait wait = computeFrameWait(150, row.counter);
        EXPECT_EQ(wait.speed_factor, row.factor) << row.counter;
        EXPECT_EQ(wait.wait_ms, row.wait_for_150) << row.counter;
        EXPECT_EQ(speedText(wait.speed_factor), row.text);
    }
    EXPECT_EQ(computeFrameWait(-150, 3).wait_ms, -37);  // truncated toward zero
}

TEST(FrameWaitOver, EndsOnceTheWaitPlusOneHundredHasPassed) {
    EXPECT_FALSE(frameWaitOver(249, 150));
    // The wait is over once the elapsed time reaches the wait plus 100: for 150 at 250, not at
    // 249.
    EXPECT_TRUE(frameWaitOver(250, 150));
    EXPECT_TRUE(frameWaitOver(0, kSeekRecordWaitMs));  // seek records wait no time
}

TEST(FrameText, ShowsFrameOfCount) {
    EXPECT_EQ(frameText(12, 340), "帧：12/340");
}

TEST(TypedFrameNumbers, ReadTheLeadingNumberAndTruncate) {
    struct Row {
        const char* text;
        std::int64_t frame;
    };
    // The leading number is read and its fraction dropped: "1e3" gives 1 and "12abc" 12, text
    // without a number gives 0, and a number beyond the 64-bit range gives 9'000'000'000'000'000.
    for (const Row& row :
         {Row{"", 0}, Row{"7", 7}, Row{" 7 ", 7}, Row{"-3", -3}, Row{"2.9", 2}, Row{"-2.9", -2},
          Row{"12abc", 12}, Row{"abc", 0}, Row{"+5", 5}, Row{"-", 0}, Row{"1e3", 1},
          Row{"99999999999999999999", 9'000'000'000'000'000}})
        EXPECT_EQ(truncatedFrameNumber(textToNumber(row.text)), row.frame) << row.text;
}

TEST(SeekChecks, RefuseZeroNegativeAndPastTheEnd) {
    EXPECT_EQ(checkSeekTarget(0, 10), SeekCheck::kZero);
    EXPECT_EQ(checkSeekTarget(-3, 10), SeekCheck::kNegative);
    EXPECT_EQ(checkSeekTarget(11, 10), SeekCheck::kPastEnd);
    // Valid targets run from 1 to the frame count, both ends included.
    EXPECT_EQ(checkSeekTarget(1, 10), SeekCheck::kGo);
    EXPECT_EQ(checkSeekTarget(10, 10), SeekCheck::kGo);
    EXPECT_EQ(seekMessage(SeekCheck::kZero), "请选择当前帧！");
    EXPECT_EQ(seekMessage(SeekCheck::kNegative), "当前帧不能为负！");
    EXPECT_EQ(seekMessage(SeekCheck::kPastEnd), "选择当前帧错误！");
}

}  // namespace
