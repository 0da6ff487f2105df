/*
 * Implements the date_* calls as thin wrappers: arguments are read as reals, passed to the
 * calendar arithmetic of date_time.h or computed on directly, and the answer is stored in result.
 * Fields and amounts are rounded to whole numbers first, while date-time values keep their
 * fraction. The handlers do not look at argc, so the count beside each name in the table at the
 * end has to cover every argument its handler reads. Only the handlers that ask for the current
 * moment use self.
 */
#include "library/date_functions.h"

#include <cmath>

#include "base/codepage.h"
#include "base/numbers.h"
#include "library/date_time.h"
#include "library/library_state.h"
#include "platform/local_time.h"
#include "runtime/instance.h"
#include "runtime/runner.h"

namespace vorlan {

namespace {

// The parameter list has to match the function pointer in FunctionTableEntry, or the table at the
// end will not compile.
#define BUILTIN(name) \
  void name(CInstance& self, CInstance& other, int32_t argc, RValue& result, const RValue* args)

double Now(CInstance& self) { return self.runner().Library().Now(); }

// Rounds rather than truncates, so a month of 2.9 is read as 3.
int64_t Field(const RValue& v) { return RoundToInt64(v.Real()); }

BUILTIN(date_current_datetime) { result = Now(self); }
// From the clock's fields, so that the time of day is exact rather than the
// difference of two large reals.
BUILTIN(date_current_date) {
  DecodedDateTime d = DecodeDateTime(Now(self));
  result = d.HasDate ? EncodeDate(d.Year, d.Month, d.Day) : 0.0;
}
BUILTIN(date_current_time) {
  DecodedDateTime d = DecodeDateTime(Now(self));
  result = EncodeTime(d.Hour, d.Minute, d.Second, d.Millisecond);
}

// IsValidTime is called without milliseconds, which default to 0, so 24:00:00 passes as well as
// 0:00:00 to 23:59:59.
bool ValidDateTimeArgs(const RValue* a) {
  return IsValidDate(Field(a[0]), Field(a[1]), Field(a[2])) && IsValidTime(Field(a[3]), Field(a[4]), Field(a[5]));
}

// Impossible fields, such as 30 February, leave result as the caller set it; nothing is reported.
BUILTIN(date_create_datetime) {
  if (ValidDateTimeArgs(args))
    result = EncodeDateTime(Field(args[0]), Field(args[1]), Field(args[2]), Field(args[3]), Field(args[4]),
                            Field(args[5]));
}
BUILTIN(date_create_date) {
  if (IsValidDate(Field(args[0]), Field(args[1]), Field(args[2])))
    result = EncodeDate(Field(args[0]), Field(args[1]), Field(args[2]));
}
BUILTIN(date_create_time) {
  if (IsValidTime(Field(args[0]), Field(args[1]), Field(args[2])))
    result = EncodeTime(Field(args[0]), Field(args[1]), Field(args[2]));
}
BUILTIN(date_valid_datetime) { result = ValidDateTimeArgs(args) ? 1.0 : 0.0; }
BUILTIN(date_valid_date) { result = IsValidDate(Field(args[0]), Field(args[1]), Field(args[2])) ? 1.0 : 0.0; }
BUILTIN(date_valid_time) { result = IsValidTime(Field(args[0]), Field(args[1]), Field(args[2])) ? 1.0 : 0.0; }

// Amounts are whole counts of the unit.
double Amount(const RValue& v) { return static_cast<double>(RoundToInt64(v.Real())); }

BUILTIN(date_inc_year) {
  // Far beyond any valid date; keeps the product within 64 bits.
  int64_t years = RoundToInt64(args[1].Real());
  // The limit only guards the multiplication: IncMonth itself gives 0 beyond 240000 months. Adding
  // 1 year to 29 February 2000 adds 12 months and lands on 28 February 2001.
  result = years > 100000 || years < -100000 ? 0.0 : IncMonth(args[0].Real(), years * 12);
}
BUILTIN(date_inc_month) { result = IncMonth(args[0].Real(), RoundToInt64(args[1].Real())); }
BUILTIN(date_inc_week) { result = args[0].Real() + 7.0 * Amount(args[1]); }
BUILTIN(date_inc_day) { result = args[0].Real() + Amount(args[1]); }
// Works in hours and divides once at the end: 1.5 plus 6 hours is (36 + 6) / 24 = 1.75. Minutes
// and seconds do the same with 1440 and 86400 per day.
BUILTIN(date_inc_hour) { result = (args[0].Real() * 24.0 + Amount(args[1])) / 24.0; }
BUILTIN(date_inc_minute) { result = (args[0].Real() * 1440.0 + Amount(args[1])) / 1440.0; }
BUILTIN(date_inc_second) { result = (args[0].Real() * 86400.0 + Amount(args[1])) / 86400.0; }

// A value with no date gives 0 here and in the month and day getters, because DecodeDateTime
// leaves those fields 0.
BUILTIN(date_get_year) { result = static_cast<double>(DecodeDateTime(args[0].Real()).Year); }
BUILTIN(date_get_month) { result = static_cast<double>(DecodeDateTime(args[0].Real()).Month); }
BUILTIN(date_get_week) { result = WeekOfYear(args[0].Real()); }
BUILTIN(date_get_day) { result = static_cast<double>(DecodeDateTime(args[0].Real()).Day); }
// The clock fields need only HasTime, so they are filled even for a value before year 1.
BUILTIN(date_get_hour) { result = DecodeDateTime(args[0].Real()).Hour; }
BUILTIN(date_get_minute) { result = DecodeDateTime(args[0].Real()).Minute; }
BUILTIN(date_get_second) { result = DecodeDateTime(args[0].Real()).Second; }
BUILTIN(date_get_weekday) { result = DayOfWeek(args[0].Real()); }
BUILTIN(date_get_day_of_year) { result = DayOfYear(args[0].Real()); }

// Hours, minutes and seconds since the start of the date's year.
int64_t HourOfYear(double x) {
  int32_t day = DayOfYear(x);
  // Day 0 means no date; without the test the count would start at -24. For 1 February at 3:00,
  // day 32 gives 3 + 24 * 31 = 747.
  return day == 0 ? 0 : DecodeDateTime(x).Hour + 24 * int64_t{day - 1};
}
// Builds on the hour count: 3:05 on 1 February is 5 + 60 * 747 = 44825 minutes, and SecondOfYear
// extends that in the same way.
int64_t MinuteOfYear(double x) { return DecodeDateTime(x).Minute + 60 * HourOfYear(x); }
int64_t SecondOfYear(double x) { return DecodeDateTime(x).Second + 60 * MinuteOfYear(x); }

BUILTIN(date_get_hour_of_year) { result = static_cast<double>(HourOfYear(args[0].Real())); }
BUILTIN(date_get_minute_of_year) { result = static_cast<double>(MinuteOfYear(args[0].Real())); }
BUILTIN(date_get_second_of_year) { result = static_cast<double>(SecondOfYear(args[0].Real())); }

// The absolute value makes the order of the two dates irrelevant. The fraction is kept, so spans
// need not be whole units.
double Span(const RValue* args) { return std::fabs(args[0].Real() - args[1].Real()); }

// Average lengths, not calendar ones: 365.25 days to a year and 365.25 / 12 = 30.4375 to a month.
// From 1 January 2001 to 1 January 2002 is 365 / 365.25, just under 1.
BUILTIN(date_year_span) { result = Span(args) / 365.25; }
BUILTIN(date_month_span) { result = Span(args) / 30.4375; }
BUILTIN(date_week_span) { result = Span(args) / 7.0; }
BUILTIN(date_day_span) { result = Span(args); }
BUILTIN(date_hour_span) { result = Span(args) * 24.0; }
BUILTIN(date_minute_span) { result = Span(args) * 1440.0; }
BUILTIN(date_second_span) { result = Span(args) * 86400.0; }

BUILTIN(date_compare_datetime) { result = CompareDateTime(args[0].Real(), args[1].Real()); }
BUILTIN(date_compare_date) { result = CompareDate(args[0].Real(), args[1].Real()); }
BUILTIN(date_compare_time) { result = CompareTime(args[0].Real(), args[1].Real()); }
BUILTIN(date_date_of) { result = DateOf(args[0].Real()); }
BUILTIN(date_time_of) { result = TimeOf(args[0].Real()); }

// The text of a date in the user's formats; "" for a value with no date.
template <std::string (*Format)(const LocalTimeFields&)>
void DateText(RValue& result, double x) {
  // Format is a template argument, so the three handlers below share this body and differ only in
  // the formatter. A value with no date gives "" even for the time text.
  DecodedDateTime d = DecodeDateTime(x);
  if (!d.HasDate) {
    result = RValue::String("");
    return;
  }
  LocalTimeFields t;
  t.Year = static_cast<int32_t>(d.Year);
  t.Month = static_cast<int32_t>(d.Month);
  t.Day = static_cast<int32_t>(d.Day);
  t.Hour = d.Hour;
  t.Minute = d.Minute;
  t.Second = d.Second;
  t.Millisecond = d.Millisecond;
  result = RValue::String(Utf8ToCp1252(Format(t)));
}

BUILTIN(date_datetime_string) { DateText<LocaleDateTimeText>(result, args[0].Real()); }
BUILTIN(date_date_string) { DateText<LocaleDateText>(result, args[0].Real()); }
BUILTIN(date_time_string) { DateText<LocaleTimeText>(result, args[0].Real()); }

BUILTIN(date_days_in_month) {
  DecodedDateTime d = DecodeDateTime(args[0].Real());
  result = d.HasDate ? DaysInMonth(d.Year, d.Month) : 0;
}
BUILTIN(date_days_in_year) {
  DecodedDateTime d = DecodeDateTime(args[0].Real());
  result = d.HasDate ? (IsLeapYear(d.Year) ? 366 : 365) : 0;
}
BUILTIN(date_leap_year) {
  DecodedDateTime d = DecodeDateTime(args[0].Real());
  result = d.HasDate && IsLeapYear(d.Year) ? 1.0 : 0.0;
}
BUILTIN(date_is_today) {
  DecodedDateTime d = DecodeDateTime(Now(self));
  // Built from the rounded fields, so a clock less than half a millisecond short of midnight
  // already counts as the next day.
  double today = d.HasDate ? EncodeDate(d.Year, d.Month, d.Day) : DateOf(Now(self));
  double x = args[0].Real();
  // Half-open range: with today at 45000, 45000.99 is today and 45001 is not.
  result = today <= x && x < today + 1.0 ? 1.0 : 0.0;
}

#undef BUILTIN

}  // namespace

// Each row is the name, the handler and the argument count, which is one more than the highest
// index read: date_create_datetime reads up to args[5] and has 6.
const FunctionTableEntry kDateFunctions[] = {
    {"date_current_datetime", date_current_datetime, 0},
    {"date_current_date", date_current_date, 0},
    {"date_current_time", date_current_time, 0},
    {"date_create_datetime", date_create_datetime, 6},
    {"date_create_date", date_create_date, 3},
    {"date_create_time", date_create_time, 3},
    {"date_valid_datetime", date_valid_datetime, 6},
    {"date_valid_date", date_valid_date, 3},
    {"date_valid_time", date_valid_time, 3},
    {"date_inc_year", date_inc_year, 2},
    {"date_inc_month", date_inc_month, 2},
    {"date_inc_week", date_inc_week, 2},
    {"date_inc_day", date_inc_day, 2},
    {"date_inc_hour", date_inc_hour, 2},
    {"date_inc_minute", date_inc_minute, 2},
    {"date_inc_second", date_inc_second, 2},
    {"date_get_year", date_get_year, 1},
    {"date_get_month", date_get_month, 1},
    {"date_get_week", date_get_week, 1},
    {"date_get_day", date_get_day, 1},
    {"date_get_hour", date_get_hour, 1},
    {"date_get_minute", date_get_minute, 1},
    {"date_get_second", date_get_second, 1},
    {"date_get_weekday", date_get_weekday, 1},
    {"date_get_day_of_year", date_get_day_of_year, 1},
    {"date_get_hour_of_year", date_get_hour_of_year, 1},
    {"date_get_minute_of_year", date_get_minute_of_year, 1},
    {"date_get_second_of_year", date_get_second_of_year, 1},
    {"date_year_span", date_year_span, 2},
    {"date_month_span", date_month_span, 2},
    {"date_week_span", date_week_span, 2},
    {"date_day_span", date_day_span, 2},
    {"date_hour_span", date_hour_span, 2},
    {"date_minute_span", date_minute_span, 2},
    {"date_second_span", date_second_span, 2},
    {"date_compare_datetime", date_compare_datetime, 2},
    {"date_compare_date", date_compare_date, 2},
    {"date_compare_time", date_compare_time, 2},
    {"date_date_of", date_date_of, 1},
    {"date_time_of", date_time_of, 1},
    {"date_datetime_string", date_datetime_string, 1},
    {"date_date_string", date_date_string, 1},
    {"date_time_string", date_time_string, 1},
    {"date_days_in_month", date_days_in_month, 1},
    {"date_days_in_year", date_days_in_year, 1},
    {"date_leap_year", date_leap_year, 1},
    {"date_is_today", date_is_today, 1},
};
const size_t kDateFunctionCount = sizeof kDateFunctions / sizeof kDateFunctions[0];

const FunctionTableEntry* DateFunctionTable(size_t& count) {
  count = kDateFunctionCount;
  return kDateFunctions;
}

}  // namespace vorlan
