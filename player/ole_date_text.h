// The recording's finishing time as the player shows it after "创建时间：". The trailer holds an
// OLE Automation date (days since 1899-12-30 as a double, the fraction the time of day) of the
// local time at which the recorder finished; the text has no leading zeros and is valid in a
// file name, e.g. 46000.5 gives "2025年12月9日12时0分0秒".
#pragma once

#include <string>

namespace player {

// "" for a date that is not finite or lies outside the years 1 to 9999.
std::string oleDateText(double ole_date);

}  // namespace player
