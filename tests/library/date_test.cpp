/*
 * Checks dates held as one double, where the whole part counts days from 30 December 1899 and the
 * fraction is the time of day. The first test converts calendar fields to that number and back
 * directly; the others call the date_* script functions by name through a fixture whose clock is a
 * settable value. Most tests run a table of cases through one loop, with expected values built by
 * EncodeDate and EncodeDateTime, so the conversion test underpins the rest.
 */
#include "library/date_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

#include "library_test_support.h"

namespace vorlan {
namespace {

using testing::LibraryFixture;
using testing::S;

TEST(DateTime, EncodeAndDecode) {
  struct Case {
    int y, mo, d, h, mi, s;
    double value;
  };
  // Below zero the fraction still adds time to its day: -1.25 is day -1, the 29th, plus a quarter
  // of a day, so 06:00. The value -693593 is the first day that has a date, which is why one day
  // less is expected to have none further down.
  const Case cases[] = {
      {1899, 12, 30, 0, 0, 0, 0.0},
      {1899, 12, 31, 12, 0, 0, 1.5},
      {1899, 12, 29, 6, 0, 0, -1.25},  // before day 0 the time counts backwards
      {1900, 1, 1, 0, 0, 0, 2.0},
      {2000, 1, 1, 0, 0, 0, 36526.0},
      {2004, 2, 29, 18, 0, 0, 38046.75},
      {1, 1, 1, 0, 0, 0, -693593.0},
      {9999, 12, 31, 0, 0, 0, 2958465.0},
  };
  // Each row is checked in both directions, and exactly, because the fractions used here (a half,
  // a quarter, three quarters) have exact doubles.
  for (const Case& c : cases) {
    EXPECT_EQ(c.value, EncodeDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s)) << c.y << "-" << c.mo << "-" << c.d;
    DecodedDateTime t = DecodeDateTime(c.value);
    ASSERT_TRUE(t.HasDate);
    EXPECT_EQ(c.y, t.Year);
    EXPECT_EQ(c.mo, t.Month);
    EXPECT_EQ(c.d, t.Day);
    EXPECT_EQ(c.h, t.Hour);
    EXPECT_EQ(c.mi, t.Minute);
    EXPECT_EQ(c.s, t.Second);
  }
  // To the nearest millisecond: 10/24 is 10:00:00, not 9:59:59.999.
  DecodedDateTime ten = DecodeDateTime(10.0 / 24.0);
  EXPECT_EQ(10, ten.Hour);
  EXPECT_EQ(0, ten.Minute);
  // A hair before midnight is midnight of the next day.
  DecodedDateTime late = DecodeDateTime(1.0 - 1e-10);
  // 1e-10 of a day is about 9 microseconds, far below half a millisecond, so the value rounds up
  // to day 1, the 31st.
  EXPECT_EQ(1899, late.Year);
  EXPECT_EQ(31, late.Day);
  EXPECT_EQ(0, late.Hour);
  // Before year 1, and values with no millisecond count.
  EXPECT_FALSE(DecodeDateTime(-693594.0).HasDate);
  EXPECT_FALSE(DecodeDateTime(1e300).HasTime);
  EXPECT_FALSE(DecodeDateTime(std::nan("")).HasTime);
}

class DateFunctions : public LibraryFixture {
 protected:
  void SetUp() override {
    LibraryFixture::SetUp();
    // Wednesday 15 March 2023, 14:30:45.
    now_ = EncodeDateTime(2023, 3, 15, 14, 30, 45);
    // The lambda reads now_ on every call, so a test moves the time just by assigning to it. It
    // holds a pointer to the fixture and must not be called after the fixture is gone.
    lib().Clock = [this] { return now_; };
  }
  double now_ = 0;
};

TEST_F(DateFunctions, CreateAndValidate) {
  struct Case {
    const char* function;
    std::initializer_list<RValue> args;
    double result;
  };
  // Invalid fields give 0, which is also the valid number of 30 December 1899, so a caller needs
  // the date_valid_* functions to tell them apart. Hour 24 is accepted only with zero minutes and
  // seconds, and stands for a full day, 1.0. In the rounding row 1.5 and 2.5 both become 2, giving
  // 2 February 2000.
  const Case cases[] = {
      {"date_create_date", {2004.0, 2.0, 29.0}, EncodeDate(2004, 2, 29)},
      {"date_create_date", {2005.0, 2.0, 29.0}, 0},
      {"date_create_date", {2000.0, 13.0, 1.0}, 0},
      {"date_create_date", {1900.0, 2.0, 29.0}, 0},
      {"date_create_date", {0.0, 1.0, 1.0}, 0},
      {"date_create_date", {10000.0, 1.0, 1.0}, 0},
      {"date_create_date", {2000.4, 1.5, 2.5}, EncodeDate(2000, 2, 2)},  // fields rounded half to even
      {"date_create_time", {12.0, 0.0, 0.0}, 0.5},
      {"date_create_time", {24.0, 0.0, 0.0}, 1.0},
      {"date_create_time", {24.0, 0.0, 1.0}, 0},
      {"date_create_time", {23.0, 60.0, 0.0}, 0},
      {"date_create_time", {-1.0, 0.0, 0.0}, 0},
      {"date_create_datetime", {1899.0, 12.0, 29.0, 6.0, 0.0, 0.0}, -1.25},
      {"date_create_datetime", {2023.0, 3.0, 15.0, 14.0, 30.0, 45.0}, EncodeDateTime(2023, 3, 15, 14, 30, 45)},
      {"date_create_datetime", {2023.0, 2.0, 30.0, 0.0, 0.0, 0.0}, 0},
      {"date_valid_date", {2004.0, 2.0, 29.0}, 1},
      {"date_valid_date", {2005.0, 2.0, 29.0}, 0},
      {"date_valid_time", {24.0, 0.0, 0.0}, 1},
      {"date_valid_time", {24.0, 0.0, 1.0}, 0},
      {"date_valid_time", {23.0, 59.0, 59.0}, 1},
      {"date_valid_datetime", {2000.0, 1.0, 1.0, 24.0, 0.0, 0.0}, 1},
      {"date_valid_datetime", {2000.0, 1.0, 32.0, 0.0, 0.0, 0.0}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, Real(c.function, c.args)) << c.function;
}

TEST_F(DateFunctions, Increments) {
  const double jan31 = EncodeDateTime(2004, 1, 31, 6, 0, 0);
  struct Case {
    const char* function;
    double date, amount, result;
  };
  // Month steps carry into the year first and then clamp the day to the new month's length: 31
  // January 2004 plus 13 months lands in February 2005 and becomes the 28th, while minus 13 lands
  // in December 2002 and keeps the 31st. Adding a year to -1.25 cannot just add days, since the
  // time must change from counting down to counting up: the result is 364.25. Hours are plain
  // arithmetic on the number, so 1.0 minus 30 hours is -0.25.
  const Case cases[] = {
      {"date_inc_month", jan31, 1, EncodeDateTime(2004, 2, 29, 6, 0, 0)},  // clamped, time kept
      {"date_inc_month", jan31, 13, EncodeDateTime(2005, 2, 28, 6, 0, 0)},
      {"date_inc_month", jan31, -2, EncodeDateTime(2003, 11, 30, 6, 0, 0)},
      {"date_inc_month", jan31, -13, EncodeDateTime(2002, 12, 31, 6, 0, 0)},
      {"date_inc_month", jan31, 12 * 8000, 0},  // past year 9999
      {"date_inc_year", EncodeDate(2004, 2, 29), 1, EncodeDate(2005, 2, 28)},
      {"date_inc_year", EncodeDate(2004, 2, 29), -4, EncodeDate(2000, 2, 29)},
      {"date_inc_year", -1.25, 1, EncodeDateTime(1900, 12, 29, 6, 0, 0)},  // into positive days
      {"date_inc_week", 10.5, 2, 24.5},
      {"date_inc_day", 10.5, -3, 7.5},
      {"date_inc_day", 10.5, 1.5, 12.5},  // whole days: 1.5 rounds to 2
      {"date_inc_hour", 1.0, 6, 1.25},
      {"date_inc_hour", 1.0, -30, (24.0 - 30.0) / 24.0},
      {"date_inc_minute", 0.0, 720, 0.5},
      {"date_inc_second", 0.0, 43200, 0.5},
  };
  // Steps in hours, minutes and seconds are fractions that a double may not hold exactly, so the
  // last few bits are allowed to differ.
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(c.result, Real(c.function, {c.date, c.amount})) << c.function << " " << c.amount;
}

TEST_F(DateFunctions, Fields) {
  const double t = EncodeDateTime(2023, 3, 15, 14, 30, 45);
  struct Case {
    const char* function;
    double date;
    double result;
  };
  // 15 March 2023 is day 74 (31 + 28 + 15), so 73 whole days lie before it and the hour of the
  // year is 14 + 24 * 73 = 1766. Weeks start on Monday and belong to the year that holds their
  // Thursday, which is why days around New Year can carry a week number of the neighbouring year.
  // Splitting a value cuts towards zero, so -1.25 gives -1 and -0.25, and the two parts add up to
  // the original again.
  const Case cases[] = {
      {"date_get_year", t, 2023},
      {"date_get_month", t, 3},
      {"date_get_day", t, 15},
      {"date_get_hour", t, 14},
      {"date_get_minute", t, 30},
      {"date_get_second", t, 45},
      {"date_get_weekday", t, 4},        // Wednesday
      {"date_get_weekday", 0.0, 7},      // 30 December 1899 was a Saturday
      {"date_get_weekday", 1.0, 1},      // and the 31st a Sunday
      {"date_get_day_of_year", t, 74},
      {"date_get_day_of_year", EncodeDate(2024, 12, 31), 366},
      {"date_get_hour_of_year", t, 14 + 24 * 73},
      {"date_get_minute_of_year", t, 30 + 60 * (14 + 24 * 73)},
      {"date_get_second_of_year", t, 45 + 60 * (30 + 60 * (14 + 24 * 73))},
      {"date_get_week", t, 11},
      {"date_get_week", EncodeDate(2021, 1, 1), 53},   // a Friday: still the last week of 2020
      {"date_get_week", EncodeDate(2020, 12, 31), 53},
      {"date_get_week", EncodeDate(2018, 12, 31), 1},  // a Monday: already week 1 of 2019
      {"date_get_week", EncodeDate(2015, 1, 1), 1},    // a Thursday
      {"date_get_week", EncodeDate(2016, 1, 3), 53},   // a Sunday
      {"date_days_in_month", EncodeDate(2004, 2, 10), 29},
      {"date_days_in_month", EncodeDate(1900, 2, 10), 28},
      {"date_days_in_month", EncodeDate(2023, 4, 1), 30},
      {"date_days_in_year", EncodeDate(2000, 6, 1), 366},
      {"date_days_in_year", EncodeDate(2100, 6, 1), 365},
      {"date_leap_year", EncodeDate(2000, 6, 1), 1},
      {"date_leap_year", EncodeDate(1900, 6, 1), 0},
      {"date_get_year", -1.25, 1899},
      {"date_get_day", -1.25, 29},
      {"date_get_hour", -1.25, 6},
      {"date_get_year", -700000.0, 0},  // before year 1: no date
      {"date_date_of", -1.25, -1},
      {"date_time_of", -1.25, -0.25},
      {"date_date_of", 5.75, 5},
      {"date_time_of", 5.75, 0.75},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, Real(c.function, {c.date})) << c.function << " " << c.date;
}

TEST_F(DateFunctions, SpansAndComparisons) {
  // Half a millisecond as a fraction of a day, which has 86400000 of them.
  const double half_ms = 0.5 / 86400000.0;
  struct Case {
    const char* function;
    double a, b, result;
  };
  // Spans ignore the order of the two dates and keep fractions, as the 2.5 days show. A month
  // counts as 30.4375 days, a twelfth of the 365.25 used for a year. Full comparisons treat values
  // half a millisecond apart as equal but tell 1.5 milliseconds apart. Comparing dates drops the
  // fraction, so 10.9 equals 10.1, and comparing times drops the day, so 3.25 equals 7.25.
  const Case cases[] = {
      {"date_month_span", 0.0, 30.4375, 1},
      {"date_month_span", 30.4375, 0.0, 1},
      {"date_year_span", 10.0, 10.0 + 365.25 * 2, 2},
      {"date_week_span", 1.0, 15.0, 2},
      {"date_day_span", 3.5, 1.0, 2.5},
      {"date_hour_span", 1.0, 1.5, 12},
      {"date_minute_span", 0.0, 0.5, 720},
      {"date_second_span", 0.0, 0.5, 43200},
      {"date_compare_datetime", 10.0, 10.0 + half_ms, 0},
      {"date_compare_datetime", 10.0, 10.0 + 3 * half_ms, -1},
      {"date_compare_datetime", 11.0, 10.0, 1},
      {"date_compare_date", 10.9, 10.1, 0},
      {"date_compare_date", 10.9, 11.0, -1},
      {"date_compare_date", 12.0, 11.99, 1},
      {"date_compare_time", 3.25, 7.25, 0},
      {"date_compare_time", 3.25 + half_ms, 7.25, 0},
      {"date_compare_time", 3.75, 7.25, 1},
      {"date_compare_time", 3.25, 7.5, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, Real(c.function, {c.a, c.b})) << c.function;
}

TEST_F(DateFunctions, TheClock) {
  EXPECT_EQ(now_, Real("date_current_datetime"));
  EXPECT_EQ(EncodeDate(2023, 3, 15), Real("date_current_date"));
  // Taking the time out of a number with a large day part loses some low bits, so exact equality
  // would be too strict here.
  EXPECT_DOUBLE_EQ(EncodeTime(14, 30, 45), Real("date_current_time"));
  EXPECT_EQ(1.0, Real("date_is_today", {now_}));
  EXPECT_EQ(1.0, Real("date_is_today", {EncodeDate(2023, 3, 15)}));
  // Less than a day before now_, yet not today: the calendar day decides, not the distance.
  EXPECT_EQ(0.0, Real("date_is_today", {EncodeDateTime(2023, 3, 14, 23, 59, 0)}));
  EXPECT_EQ(0.0, Real("date_is_today", {EncodeDate(2023, 3, 16)}));
  // Midnight moves "today".
  now_ = EncodeDateTime(2023, 3, 16, 0, 0, 0);
  EXPECT_EQ(1.0, Real("date_is_today", {EncodeDate(2023, 3, 16)}));
  // One minute before the new midnight already counts as yesterday.
  EXPECT_EQ(0.0, Real("date_is_today", {EncodeDateTime(2023, 3, 15, 23, 59, 0)}));
}

TEST_F(DateFunctions, RealClockIsLocalAndNearNow) {
  // Without a replacement clock the library falls back to the system's.
  lib().Clock = nullptr;
  double a = Real("date_current_datetime");
  time_t raw = time(nullptr);
  tm local{};
  localtime_r(&raw, &local);
  // The tm fields count years from 1900 and months from 0, hence the additions.
  double expected = EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                   local.tm_min, local.tm_sec);
  // Five seconds of slack cover the time between the two clock readings and the whole seconds of
  // time().
  EXPECT_NEAR(expected, a, 5.0 / 86400.0);
}

TEST_F(DateFunctions, TextsOfDates) {
  const double t = EncodeDateTime(2023, 3, 15, 14, 30, 45);
  std::string date = Str("date_date_string", {t});
  std::string time = Str("date_time_string", {t});
  std::string both = Str("date_datetime_string", {t});
  // Whatever the locale's order and separators, the numbers are there.
  EXPECT_NE(std::string::npos, date.find("15")) << date;
  // The hour is left out because a locale with a 12-hour clock would not write it as 14.
  EXPECT_NE(std::string::npos, time.find("30")) << time;
  EXPECT_NE(std::string::npos, time.find("45")) << time;
  EXPECT_NE(std::string::npos, both.find(date)) << both;
  EXPECT_NE(std::string::npos, both.find(time)) << both;
  // A value before year 1 has no date, so its text is empty.
  EXPECT_EQ("", Str("date_date_string", {-800000.0}));
}

}  // namespace
}  // namespace vorlan
