/*
 * Pure arithmetic for the player, with no state between calls. The speed counter maps to a factor,
 * which divides a record's delay into the frame wait; frameWaitOver then decides when that wait
 * has passed. Typed frame numbers go through textToNumber, then truncatedFrameNumber, then
 * checkSeekTarget, whose refusal seekMessage turns into text.
 */
#include "player/playback_timing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace player {

int speedFactorFor(std::int64_t speed_counter) {
    // trunc((counter - 1) mod 3) with the remainder taken in floating point: its sign follows
    // the dividend, so counters below 1 give 1x as well.
    const auto k = static_cast<int>(std::fmod(static_cast<double>(speed_counter) - 1.0, 3.0));
    // Counter 3: fmod(2, 3) = 2 gives 4x; counter 0: fmod(-1, 3) = -1 matches neither case and
    // gives 1x.
    return k == 1 ? 2 : k == 2 ? 4 : 1;
}

FrameWait computeFrameWait(std::int32_t delay_ms, std::int64_t speed_counter) {
    FrameWait wait;
    wait.speed_factor = speedFactorFor(speed_counter);
    // Example: a delay of 250 ms at factor 4 gives 62 ms.
    wait.wait_ms = delay_ms / wait.speed_factor;  // integer division truncates toward zero
    return wait;
}

bool frameWaitOver(std::int64_t elapsed_ms, std::int32_t frame_wait_ms) {
    // Both sides are whole numbers, so this holds exactly when elapsed >= wait + 100. Example: a
    // wait of 62 ends at 162 ms elapsed, not at 161.
    return static_cast<double>(elapsed_ms - 100) - static_cast<double>(frame_wait_ms) >= -0.0000001;
}

std::string speedText(int speed_factor) {
    return "播放倍率：" + std::to_string(speed_factor) + "X";
}

std::string frameText(std::int32_t current_frame, std::int32_t frame_count) {
    return "帧：" + std::to_string(current_frame) + "/" + std::to_string(frame_count);
}

double textToNumber(const std::string& text) {
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::size_t begin = 0;
    while (begin < text.size() && blank(text[begin])) ++begin;
    // The longest leading stretch that reads as a number: sign, digits, one point.
    std::size_t end = begin;
    bool negative = false;
    // The sign is taken here and the digits are parsed without it, so '+' and '-' are handled
    // alike and the value is negated at the end.
    if (end < text.size() && (text[end] == '-' || text[end] == '+')) negative = text[end++] == '-';
    const std::size_t digits_begin = end;
    bool seen_digit = false, seen_point = false;
    for (; end < text.size(); ++end) {
        const char c = text[end];
        if (c >= '0' && c <= '9') {
            seen_digit = true;
        } else if (c == '.' && !seen_point) {
            seen_point = true;
        } else {
            break;
        }
    }
    // A lone sign or point, such as "-" or ".", yields 0; "12.5abc" yields 12.5. An exponent is
    // never read, because 'e' ends the scan.
    if (!seen_digit) return 0;
    // from_chars reads the same way in every locale.
    double value = 0;
    const auto result = std::from_chars(text.data() + digits_begin, text.data() + end, value);
    // Too large a value becomes infinity, negated below for '-'; truncatedFrameNumber clamps it.
    if (result.ec == std::errc::result_out_of_range)
        value = HUGE_VAL;
    else if (result.ec != std::errc())
        return 0;
    return negative ? -value : value;
}

std::int64_t truncatedFrameNumber(double number) {
    // ±9e15 lies within the range where doubles hold whole numbers exactly and far inside int64,
    // so the cast is defined, infinities included. NaN is ruled out first because clamp would pass
    // it through.
    constexpr double kLimit = 9.0e15;
    if (std::isnan(number)) return 0;
    return static_cast<std::int64_t>(std::trunc(std::clamp(number, -kLimit, kLimit)));
}

SeekCheck checkSeekTarget(std::int64_t frame, std::int32_t frame_count) {
    // Zero is tested before the sign. A frame equal to frame_count passes, so frames run from 1 to
    // frame_count.
    if (frame == 0) return SeekCheck::kZero;
    if (frame < 0) return SeekCheck::kNegative;
    if (frame > frame_count) return SeekCheck::kPastEnd;
    return SeekCheck::kGo;
}

std::string seekMessage(SeekCheck check) {
    switch (check) {
        case SeekCheck::kZero:
            return "请选择当前帧！";
        case SeekCheck::kNegative:
            return "当前帧不能为负！";
        case SeekCheck::kPastEnd:
            return "选择当前帧错误！";
        case SeekCheck::kGo:
            break;
    }
    return {};
}

}  // namespace player
