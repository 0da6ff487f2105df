#pragma once
// Date-time reals: whole days since 30 December 1899 (day 0) plus the time
// of day as a fraction; the proleptic Gregorian calendar. Before day 0 the
// time of day counts backwards from the day: 29 December 1899 at 6:00 is
// -1.25.
#include <cstdint>

namespace vorlan {

// Day 0 as a day number counted from 1 January of year 1 (day 1).
inline constexpr int64_t kDateDelta = 693594;
inline constexpr double kMillisecondsPerDay = 86400000.0;
inline constexpr double kOneMillisecond = 1.0 / kMillisecondsPerDay;

bool IsLeapYear(int64_t year);
// 0 for a month outside 1..12.
int32_t DaysInMonth(int64_t year, int64_t month);

// Year 1 to 9999, month 1 to 12, day within the month.
bool IsValidDate(int64_t year, int64_t month, int64_t day);
// 0:00:00 to 23:59:59, or exactly 24:00:00.
bool IsValidTime(int64_t hour, int64_t minute, int64_t second, int64_t millisecond = 0);

// These expect valid fields.
double EncodeDate(int64_t year, int64_t month, int64_t day);
double EncodeTime(int64_t hour, int64_t minute, int64_t second, int64_t millisecond = 0);
double EncodeDateTime(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second,
                      int64_t millisecond = 0);

// A date-time taken apart, to the nearest millisecond (so 10/24 is exactly
// 10:00:00 and a value a hair before midnight is the next day).
struct DecodedDateTime {
  // False for NaN and for values too large to have a millisecond count.
  bool HasTime = false;
  // False also when the date lies before year 1; the date fields are then 0.
  bool HasDate = false;
  int64_t DayNumber = 0;  // from 1 January of year 1 (day 1)
  int64_t Year = 0, Month = 0, Day = 0;
  int32_t Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};
DecodedDateTime DecodeDateTime(double value);

// The same day `months` months later (earlier when negative), the day
// clamped to the new month's length, the time of day kept. 0 when the
// result is not a valid date.
double IncMonth(double value, int64_t months);

// 1 = Sunday .. 7 = Saturday; 0 when the value has no date.
int32_t DayOfWeek(double value);
// ISO 8601 week: weeks begin on Monday; week 1 holds the year's first
// Thursday. 0 when the value has no date.
int32_t WeekOfYear(double value);
// 1 for 1 January; 0 when the value has no date.
int32_t DayOfYear(double value);

// -1, 0 or 1. Date-times and times of day within a millisecond are equal;
// dates compare their whole days exactly.
int32_t CompareDateTime(double a, double b);
int32_t CompareDate(double a, double b);
int32_t CompareTime(double a, double b);

// The whole days (towards zero) and the rest.
double DateOf(double value);
double TimeOf(double value);

}  // namespace vorlan
