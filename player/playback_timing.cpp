#include "player/playback_timing.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace player {

int speedFactorFor(std::int64_t speed_counter) {
    // trunc((counter - 1) mod 3) with the remainder taken in floating point: its sign follows
    // the dividend, so counters below 1 give 1x as well.
    const auto k = static_cast<int>(std::fmod(static_cast<double>(speed_counter) - 1.0, 3.0));
    return k == 1 ? 2 : k == 2 ? 4 : 1;
}

FrameWait computeFrameWait(std::int32_t delay_ms, std::int64_t speed_counter) {
    FrameWait wait;
    wait.speed_factor = speedFactorFor(speed_counter);
    wait.wait_ms = delay_ms / wait.speed_factor;  // integer division truncates toward zero
    return wait;
}

bool frameWaitOver(std::int64_t elapsed_ms, std::int32_t frame_wait_ms) {
    return static_cast<double>(elapsed_ms - 100) - static_cast<double>(frame_wait_ms) >= -0.0000001;
}

QString speedText(int speed_factor) {
    return QStringLiteral("播放倍率：%1X").arg(speed_factor);
}

QString frameText(std::int32_t current_frame, std::int32_t frame_count) {
    return QStringLiteral("帧：%1/%2").arg(current_frame).arg(frame_count);
}

double textToNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    // The longest leading stretch that reads as a number: sign, digits, one point.
    qsizetype end = 0;
    if (end < trimmed.size() && (trimmed[end] == u'-' || trimmed[end] == u'+')) ++end;
    bool seen_digit = false, seen_point = false;
    for (; end < trimmed.size(); ++end) {
        const QChar c = trimmed[end];
        if (c >= u'0' && c <= u'9') {
            seen_digit = true;
        } else if (c == u'.' && !seen_point) {
            seen_point = true;
        } else {
            break;
        }
    }
    if (!seen_digit) return 0;
    bool ok = false;
    const double value = trimmed.left(end).toDouble(&ok);
    return ok ? value : 0;
}

std::int64_t truncatedFrameNumber(double number) {
    constexpr double kLimit = 9.0e15;
    if (std::isnan(number)) return 0;
    return static_cast<std::int64_t>(std::trunc(std::clamp(number, -kLimit, kLimit)));
}

SeekCheck checkSeekTarget(std::int64_t frame, std::int32_t frame_count) {
    if (frame == 0) return SeekCheck::kZero;
    if (frame < 0) return SeekCheck::kNegative;
    if (frame > frame_count) return SeekCheck::kPastEnd;
    return SeekCheck::kGo;
}

QString seekMessage(SeekCheck check) {
    switch (check) {
        case SeekCheck::kZero:
            return QStringLiteral("请选择当前帧！");
        case SeekCheck::kNegative:
            return QStringLiteral("当前帧不能为负！");
        case SeekCheck::kPastEnd:
            return QStringLiteral("选择当前帧错误！");
        case SeekCheck::kGo:
            break;
    }
    return {};
}

}  // namespace player
