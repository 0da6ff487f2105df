#pragma once
// The wall clock in the user's time zone, and dates and numbers written the
// way the user's locale writes them.
#include <cstdint>
#include <string>

namespace vorlan {

struct LocalTimeFields {
  int32_t Year = 1899, Month = 12, Day = 30;
  int32_t Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

// Now, in the local time zone.
LocalTimeFields LocalTimeNow();

// The locale's short date ("%x"), long time ("%X") and both, in UTF-8, from
// the user's LC_TIME settings; the program's own locale is left alone.
std::string LocaleDateText(const LocalTimeFields& t);
std::string LocaleTimeText(const LocalTimeFields& t);
std::string LocaleDateTimeText(const LocalTimeFields& t);

// The decimal separator of the user's LC_NUMERIC settings when it is a
// single byte, else '.'.
char LocaleDecimalSeparator();

}  // namespace vorlan
