// The player's arithmetic, free of widgets and threads: speed factors, frame waits, the
// texts the worker shows (UTF-8), and the checks of a requested frame number.
#pragma once

#include <cstdint>
#include <string>

namespace player {

// The speed button counts clicks: SpeedCounter 1, 2, 3, 4, ... gives 1x, 2x, 4x, 1x, ...
int speedFactorFor(std::int64_t speed_counter);

struct FrameWait {
    int speed_factor = 1;
    std::int32_t wait_ms = 0;  // the frame's delay divided by the factor, truncated
};
// ComputeFrameWait.
FrameWait computeFrameWait(std::int32_t delay_ms, std::int64_t speed_counter);

// The frame wait ends at the first test, made after each wait step, at which the frame's wait
// plus 100 ms has passed since the frame's tick.
inline constexpr int kWaitStepMs = 100;
bool frameWaitOver(std::int64_t elapsed_ms, std::int32_t frame_wait_ms);
// The wait a record gets that is only applied on the way to a seek target.
inline constexpr std::int32_t kSeekRecordWaitMs = -1000;

std::string speedText(int speed_factor);                                      // 播放倍率：2X
std::string frameText(std::int32_t current_frame, std::int32_t frame_count);  // 帧：12/340

// The runtime's text-to-number: the leading number of the text (after blanks), 0 when there
// is none; then truncated toward zero as the seek handlers do. Saturates at the int range.
double textToNumber(const std::string& text);
std::int64_t truncatedFrameNumber(double number);

enum class SeekCheck { kGo, kZero, kNegative, kPastEnd };
SeekCheck checkSeekTarget(std::int64_t frame, std::int32_t frame_count);
// The message for a refused target ("" for kGo).
std::string seekMessage(SeekCheck check);

}  // namespace player
