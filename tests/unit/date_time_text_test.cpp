// Local times as the recording's finishing time (OLE Automation dates) and as file names.
#include "platform/date_time_text.h"

#include <gtest/gtest.h>

#include "support/local_time_zone.h"

namespace {

TEST(OleDate, KnownLocalTimesAndBack) {
    // Away from UTC: the fields of the local time count, whatever the zone.
    const testing_support::LocalTimeZone zone(testing_support::kChinaStandardTime);
    struct Case {
        QDate date;
        QTime time;
        double ole_date;
    };
    const Case cases[] = {
        {{1899, 12, 30}, {0, 0}, 0.0},
        {{1900, 1, 1}, {18, 0}, 2.75},
        {{1970, 1, 1}, {0, 0}, 25569.0},
        {{2025, 12, 9}, {12, 0}, 46000.5},
        {{2026, 12, 12}, {17, 52, 21}, 46368.0 + (17 * 3600 + 52 * 60 + 21) / 86400.0},
        // Before the epoch the day counts down and the time of day still counts forward.
        {{1899, 12, 29}, {6, 0}, -1.25},
    };
    for (const Case& c : cases) {
        const QDateTime local(c.date, c.time);
        SCOPED_TRACE(local.toString(Qt::ISODate).toStdString());
        EXPECT_DOUBLE_EQ(platform::toOleDate(local), c.ole_date);
        EXPECT_EQ(platform::fromOleDate(c.ole_date), local);
    }
    EXPECT_FALSE(platform::fromOleDate(std::numeric_limits<double>::quiet_NaN()).isValid());
}

TEST(DateTimeText, NumbersWithoutLeadingZeros) {
    EXPECT_EQ(platform::dateTimeText(QDateTime({2025, 12, 9}, {12, 0, 5})),
              QStringLiteral("2025年12月9日12时0分5秒"));
    EXPECT_EQ(platform::dateTimeText(QDateTime({2026, 1, 2}, {3, 4, 59})),
              QStringLiteral("2026年1月2日3时4分59秒"));
}

TEST(DateTimeText, FileNamesHaveTwoDigitsSoTheySortByTime) {
    EXPECT_EQ(platform::fileNameTimeText(QDateTime({2026, 1, 2}, {3, 4, 5})),
              QStringLiteral("2026年01月02日03时04分05秒"));
    EXPECT_EQ(platform::fileNameTimeText(QDateTime({2025, 12, 9}, {23, 59, 59})),
              QStringLiteral("2025年12月09日23时59分59秒"));
    // A name from later in the day sorts after one from earlier.
    EXPECT_LT(platform::fileNameTimeText(QDateTime({2026, 3, 1}, {9, 5, 0})),
              platform::fileNameTimeText(QDateTime({2026, 3, 1}, {10, 0, 0})));
}

}  // namespace
