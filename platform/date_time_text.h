// The text form of a date-time used in file names, e.g. "2026年12月12日17时52分21秒".
#pragma once

#include <QDateTime>
#include <QString>

namespace platform {

QString dateTimeText(const QDateTime& when);
// The same with two digits for the month, day, hour, minute and second, e.g.
// "2026年01月02日03时04分59秒": names of files made one after another sort by time.
QString fileNameTimeText(const QDateTime& when);

// OLE Automation date: days since 1899-12-30 as a double, the fraction being the time of day.
double toOleDate(const QDateTime& local);
QDateTime fromOleDate(double ole_date);

}  // namespace platform
