/*
 * Formats date-times as Chinese text for display and for file names, and converts between local
 * date-times and OLE Automation dates counted in days from 1899-12-30.
 */
#include "platform/date_time_text.h"

#include <cmath>

namespace platform {

QString dateTimeText(const QDateTime& when) {
    return when.toString(QStringLiteral("yyyy年M月d日H时m分s秒"));
}

QString fileNameTimeText(const QDateTime& when) {
    return when.toString(QStringLiteral("yyyy年MM月dd日HH时mm分ss秒"));
}

namespace {
const QDate kOleEpoch(1899, 12, 30);
}

double toOleDate(const QDateTime& local) {
    const double days = static_cast<double>(kOleEpoch.daysTo(local.date()));
    const double seconds = local.time().msecsSinceStartOfDay() / 1000.0;
    const double fraction = seconds / 86400.0;
    // Before the epoch the integer part counts down while the fraction still counts forward.
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime fromOleDate(double ole_date) {
    // Non-finite input and values beyond three million days give a null date-time. The fraction is
    // taken as an absolute value to mirror toOleDate: -1.25 gives 1899-12-29 06:00.
    if (!std::isfinite(ole_date) || std::fabs(ole_date) > 3.0e6) return {};
    const double whole = std::trunc(ole_date);
    const double fraction = std::fabs(ole_date - whole);
    const QDate date = kOleEpoch.addDays(static_cast<qint64>(whole));
    // Rounds to whole seconds. A fraction that rounds up to 86400 seconds is held at 23:59:59 and
    // does not roll into the next day.
    const auto msecs = static_cast<int>(std::llround(fraction * 86400.0) * 1000);
    return QDateTime(date, QTime(0, 0).addMSecs(std::min(msecs, 86399000)));
}

}  // namespace platform
