// A local time zone other than the machine's, for tests of local times. CI machines run in UTC,
// where a time taken in UTC by mistake looks right.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

namespace testing_support {

// China's time, UTC+8 all year. A POSIX rule, so that no zone database is needed.
inline constexpr char kChinaStandardTime[] = "CST-8";
inline constexpr int kChinaOffset_s = 8 * 3600;

// Sets TZ while it lives and puts the previous value back.
class LocalTimeZone {
  public:
    explicit LocalTimeZone(const char* posix_tz)
        : had_(qEnvironmentVariableIsSet("TZ")), previous_(qgetenv("TZ")) {
        qputenv("TZ", posix_tz);
        tzset();
    }
    ~LocalTimeZone() {
        if (had_)
            qputenv("TZ", previous_);
        else
            qunsetenv("TZ");
        tzset();
    }
    LocalTimeZone(const LocalTimeZone&) = delete;
    LocalTimeZone& operator=(const LocalTimeZone&) = delete;

  private:
    bool had_;
    QByteArray previous_;
};

}  // namespace testing_support
