/*
 * Reads the wall clock into plain fields and formats such fields, or finds the decimal sign, by
 * the user's locale. The three text functions share one formatter, which rebuilds the C time
 * structure from the fields and works out the weekday and day of the year itself. Locale objects
 * are used instead of setlocale, so number formatting elsewhere is not disturbed.
 */
#include "platform/local_time.h"

#include <langinfo.h>
#include <locale.h>
#include <sys/time.h>

#include <ctime>

namespace vorlan {

LocalTimeFields LocalTimeNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  time_t seconds = ts.tv_sec;
  tm local{};
  localtime_r(&seconds, &local);
  LocalTimeFields t;
  t.Year = local.tm_year + 1900;
  t.Month = local.tm_mon + 1;
  t.Day = local.tm_mday;
  t.Hour = local.tm_hour;
  t.Minute = local.tm_min;
  // A leap second shows as the last ordinary one.
  t.Second = local.tm_sec > 59 ? 59 : local.tm_sec;
  // Whole milliseconds, rounded down: 999999999 ns gives 999, never 1000.
  t.Millisecond = static_cast<int32_t>(ts.tv_nsec / 1000000);
  return t;
}

namespace {

// The user's time formats without touching the process locale, which the
// rest of the player keeps at "C" for numbers.
locale_t UserTimeLocale() {
  // Made on first use and kept for the life of the process, so later changes to the environment
  // are not seen.
  static locale_t loc = [] {
    locale_t l = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    if (l == static_cast<locale_t>(0)) l = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
    return l;
  }();
  return loc;
}

std::string Format(const LocalTimeFields& t, const char* format) {
  tm fields{};
  fields.tm_year = t.Year - 1900;
  fields.tm_mon = t.Month - 1;
  fields.tm_mday = t.Day;
  fields.tm_hour = t.Hour;
  fields.tm_min = t.Minute;
  fields.tm_sec = t.Second;
  fields.tm_isdst = -1;
  // Day of the week and of the year for formats that show them.
  static const int kCumulative[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  bool leap = (t.Year % 4 == 0 && t.Year % 100 != 0) || t.Year % 400 == 0;
  // Keeps the table index in range; for any other month both day numbers stay 0.
  if (t.Month >= 1 && t.Month <= 12) {
    // Counted from 0: 1 March 2024 is 59 + 1 - 1 + 1 = 60.
    fields.tm_yday = kCumulative[t.Month - 1] + t.Day - 1 + (leap && t.Month > 2 ? 1 : 0);
    // January and February count as months 13 and 14 of the year before. For 1 March 2024 the sum
    // is 1 + 10 + 2024 + 506 - 20 + 5 = 2526, h is 6 and the weekday 5, Friday.
    int64_t y = t.Month < 3 ? t.Year - 1 : t.Year;
    int64_t m = t.Month < 3 ? t.Month + 12 : t.Month;
    // Zeller's congruence, shifted so that 0 is Sunday.
    int64_t h = (t.Day + 13 * (m + 1) / 5 + y + y / 4 - y / 100 + y / 400) % 7;
    fields.tm_wday = static_cast<int>((h + 6) % 7);
  }
  char buffer[256];
  locale_t loc = UserTimeLocale();
  size_t n = loc != static_cast<locale_t>(0) ? strftime_l(buffer, sizeof buffer, format, &fields, loc)
                                              : strftime(buffer, sizeof buffer, format, &fields);
  return std::string(buffer, n);
}

}  // namespace

std::string LocaleDateText(const LocalTimeFields& t) { return Format(t, "%x"); }
std::string LocaleTimeText(const LocalTimeFields& t) { return Format(t, "%X"); }
std::string LocaleDateTimeText(const LocalTimeFields& t) { return Format(t, "%x %X"); }

char LocaleDecimalSeparator() {
  static const char separator = [] {
    locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) return '.';
    const char* radix = nl_langinfo_l(RADIXCHAR, loc);
    // Copied before freelocale, as the string belongs to the locale.
    char c = radix != nullptr && radix[0] != '\0' && radix[1] == '\0' ? radix[0] : '.';
    freelocale(loc);
    return c;
  }();
  return separator;
}

}  // namespace vorlan
