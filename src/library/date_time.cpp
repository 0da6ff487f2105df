/*
 * Does calendar arithmetic on reals by way of three counts: days since 1970, a day number from
 * year 1, and days since 30 December 1899. DecodeDateTime is the way in for the calendar queries,
 * which answer 0 when it finds no date, and the Encode functions are the way back. Both directions
 * have to keep the same sign rule for values before day 0, or a date would not survive the round
 * trip.
 */
#include "library/date_time.h"

#include <cmath>

namespace vorlan {

namespace {

// 1 January 1970 as a day number from 1 January of year 1.
constexpr int64_t kUnixDayNumber = 719163;
constexpr int64_t kMsPerDay = 86400000;
// Beyond this a millisecond count would not fit in 64 bits.
constexpr double kLargestDecodable = 1e11;

// Days since 1 January 1970 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Years are counted from March, so a leap day is the last day of its year and the month lengths
  // follow one formula.
  y -= m <= 2 ? 1 : 0;
  // Subtracting 399 first makes the division round down for negative years; the 146096 in
  // CivilFromDays does the same for days.
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = yoe + era * 400;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the March-based year before, so the calendar year is one
  // higher.
  if (m <= 2) ++y;
}

int64_t DayNumberOf(int64_t y, int64_t m, int64_t d) { return DaysFromCivil(y, m, d) + kUnixDayNumber; }

int32_t Sign(double diff) { return diff < 0 ? -1 : diff > 0 ? 1 : 0; }

}  // namespace

bool IsLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int32_t DaysInMonth(int64_t year, int64_t month) {
  static const int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

bool IsValidDate(int64_t year, int64_t month, int64_t day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

bool IsValidTime(int64_t hour, int64_t minute, int64_t second, int64_t millisecond) {
  if (hour == 24 && minute == 0 && second == 0 && millisecond == 0) return true;
  return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 && millisecond >= 0 &&
         millisecond < 1000;
}

double EncodeDate(int64_t year, int64_t month, int64_t day) {
  return static_cast<double>(DayNumberOf(year, month, day) - kDateDelta);
}

double EncodeTime(int64_t hour, int64_t minute, int64_t second, int64_t millisecond) {
  return static_cast<double>(hour * 3600000 + minute * 60000 + second * 1000 + millisecond) / kMillisecondsPerDay;
}

double EncodeDateTime(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second,
                      int64_t millisecond) {
  double date = EncodeDate(year, month, day);
  double time = EncodeTime(hour, minute, second, millisecond);
  // Date -1 with 6:00 becomes -1 - 0.25 = -1.25; DecodeDateTime and IncMonth follow the same rule.
  return date < 0 ? date - time : date + time;
}

DecodedDateTime DecodeDateTime(double value) {
  DecodedDateTime out;
  // Negated so that NaN, which fails the comparison, is refused too.
  if (!(std::fabs(value) < kLargestDecodable)) return out;
  // Nearest millisecond, ties to even.
  auto total = static_cast<int64_t>(std::nearbyint(value * kMillisecondsPerDay));
  int64_t days = total / kMsPerDay;  // towards zero, as the whole days are counted
  // For -1.25 the total is -108000000, so days is -1 and the remainder 21600000, which is 6:00.
  int64_t ms = (total < 0 ? -total : total) % kMsPerDay;
  out.HasTime = true;
  out.Hour = static_cast<int32_t>(ms / 3600000);
  out.Minute = static_cast<int32_t>(ms / 60000 % 60);
  out.Second = static_cast<int32_t>(ms / 1000 % 60);
  out.Millisecond = static_cast<int32_t>(ms % 1000);
  out.DayNumber = days + kDateDelta;
  if (out.DayNumber <= 0) return out;
  out.HasDate = true;
  CivilFromDays(out.DayNumber - kUnixDayNumber, out.Year, out.Month, out.Day);
  return out;
}

double IncMonth(double value, int64_t months) {
  DecodedDateTime d = DecodeDateTime(value);
  if (!d.HasDate) return 0.0;
  // Whole years and months apart; the count may be huge, so stay within
  // 64 bits and let the validity test below reject what lands outside.
  if (months > 12 * 20000 || months < -12 * 20000) return 0.0;
  // Months counted from year 0: January 2000 plus 1 is 24000 + 0 + 1 = 24001, giving year 2000,
  // month 2. 31 January 2000 is then clamped to 29 February.
  int64_t index = d.Year * 12 + (d.Month - 1) + months;
  int64_t year = index >= 0 ? index / 12 : (index - 11) / 12;
  int64_t month = index - year * 12 + 1;
  int64_t day = d.Day;
  if (year < 1 || year > 9999) return 0.0;
  int32_t last = DaysInMonth(year, month);
  if (day > last) day = last;
  double date = EncodeDate(year, month, day);
  double time = std::fabs(value - std::trunc(value));
  // The sign follows the new date: -1.25 plus one month is day 30, 29 January 1900, so 30.25.
  return date >= 0 ? date + time : date - time;
}

int32_t DayOfWeek(double value) {
  DecodedDateTime d = DecodeDateTime(value);
  if (!d.HasDate) return 0;
  // Day number 1 was a Monday, and 1 % 7 + 1 = 2.
  return static_cast<int32_t>(d.DayNumber % 7 + 1);
}

int32_t WeekOfYear(double value) {
  DecodedDateTime d = DecodeDateTime(value);
  if (!d.HasDate) return 0;
  // Monday 1 .. Sunday 7; day number 1 was a Monday.
  int64_t iso_weekday = (d.DayNumber - 1) % 7 + 1;
  // The week belongs to the year of its Thursday. Friday 1 January 2021 has its Thursday on 31
  // December 2020, day 366, so (366 - 1) / 7 + 1 = 53.
  int64_t thursday = d.DayNumber - iso_weekday + 4;
  int64_t y, m, day;
  CivilFromDays(thursday - kUnixDayNumber, y, m, day);
  int64_t first = DayNumberOf(y, 1, 1);
  return static_cast<int32_t>((thursday - first) / 7 + 1);
}

int32_t DayOfYear(double value) {
  DecodedDateTime d = DecodeDateTime(value);
  if (!d.HasDate) return 0;
  return static_cast<int32_t>(d.DayNumber - DayNumberOf(d.Year, 1, 1) + 1);
}

int32_t CompareDateTime(double a, double b) {
  // Closeness is tested first, so rounding noise in the last bits is not reported as an order.
  if (std::fabs(a - b) < kOneMillisecond) return 0;
  return Sign(a - b);
}

int32_t CompareDate(double a, double b) { return Sign(std::trunc(a) - std::trunc(b)); }

int32_t CompareTime(double a, double b) {
  double fa = TimeOf(a), fb = TimeOf(b);
  if (std::fabs(fa - fb) < kOneMillisecond) return 0;
  return Sign(fa - fb);
}

double DateOf(double value) { return std::trunc(value); }
double TimeOf(double value) { return value - std::trunc(value); }

}  // namespace vorlan
