#include "player/ole_date_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace player {

namespace {

struct CivilDate {
    std::int64_t year;
    int month, day;
};

// The proleptic Gregorian date of a day count from 1970-01-01 (H. Hinnant's civil_from_days).
CivilDate civilFromDays(std::int64_t days) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto day_of_era = static_cast<std::int64_t>(days - era * 146097);
    const std::int64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const std::int64_t day_of_year =
        day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const std::int64_t mp = (5 * day_of_year + 2) / 153;
    const auto day = static_cast<int>(day_of_year - (153 * mp + 2) / 5 + 1);
    const auto month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {year_of_era + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// 1899-12-30, the OLE epoch, counted from 1970-01-01.
constexpr std::int64_t kOleEpochDays = -25569;

}  // namespace

std::string oleDateText(double ole_date) {
    if (!std::isfinite(ole_date) || std::fabs(ole_date) > 3.0e6) return {};
    const double whole = std::trunc(ole_date);
    // Before the epoch the integer part counts down while the fraction still counts forward.
    const double fraction = std::fabs(ole_date - whole);
    const CivilDate date = civilFromDays(kOleEpochDays + static_cast<std::int64_t>(whole));
    if (date.year < 1 || date.year > 9999) return {};
    const auto seconds = std::min<long long>(std::llround(fraction * 86400.0), 86399);
    std::string year = std::to_string(date.year);
    year.insert(0, 4 - std::min<std::size_t>(4, year.size()), '0');  // at least four digits
    return year + "年" + std::to_string(date.month) + "月" + std::to_string(date.day) + "日" +
           std::to_string(seconds / 3600) + "时" + std::to_string(seconds / 60 % 60) + "分" +
           std::to_string(seconds % 60) + "秒";
}

}  // namespace player
