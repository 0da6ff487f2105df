/*
 * Checks the conversion between doubles and text: RealToString, FormatFixed with its limits on
 * decimals and significant digits, and ParseReal, at the edges of their ranges.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "code/number_text.h"

namespace vorlan {
namespace {

TEST(NumberText, InfinitiesAndNaNAreNotWritten) {
  const double values[] = {std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
  for (double v : values) {
    EXPECT_EQ(RealToString(v), "ERROR");
    // The preset text shows that a refused value leaves the output alone.
    std::string out = "unchanged";
    EXPECT_FALSE(FormatFixed(v, 2, 18, out));
    EXPECT_EQ(out, "unchanged");
  }
}

// The significant digits limit the value first, then zeros fill the places: 2/3 with 3 digits is
// 0.667, written with 5 decimals as 0.66700. Halves round away from zero, so -0.5 gives -1, while
// negative zero loses its sign.
TEST(NumberText, FixedNotationLimits) {
  struct Case {
    double x;
    int32_t decimals, significant;
    const char* expected;
  } cases[] = {
      {-0.0, 2, 18, "0.00"},
      {1e-300, 3, 18, "0.000"},
      {0.95, 0, 18, "1"},
      {-0.5, 0, 18, "-1"},
      {12345678901.5, 2, 10, "12345678900.00"},
      {999999999999.0, 1, 10, "1000000000000.0"},
      {1.5, 40, 18, "1.500000000000000000"},  // decimals stop at 18
      {2.0 / 3.0, 5, 3, "0.66700"},
      {1e21, 0, 18, "1000000000000000000000"},
  };
  for (const auto& c : cases) {
    std::string out;
    ASSERT_TRUE(FormatFixed(c.x, c.decimals, c.significant, out)) << c.x;
    EXPECT_EQ(out, c.expected) << c.x;
  }
}

// Whole numbers within the 64-bit range keep every digit. Outside it, 10 significant digits and
// two decimals remain.
TEST(NumberText, WholeNumbersAtTheEdgeOfTheIntegerRange) {
  EXPECT_EQ(RealToString(-9223372036854775808.0), "-9223372036854775808");
  // 2^63 does not fit: it is written in fixed notation.
  EXPECT_EQ(RealToString(9223372036854775808.0), "9223372037000000000.00");
  EXPECT_EQ(RealToString(4503599627370497.0), "4503599627370497");
}

// A value too large for a double fails, but one too small is read as 0. A zero mantissa makes even
// a huge exponent harmless.
TEST(NumberText, ParseIgnoresTheHostLocale) {
  double v = -1;
  ASSERT_TRUE(ParseReal("2.5", v));
  EXPECT_EQ(v, 2.5);
  EXPECT_FALSE(ParseReal("2,5", v));
  ASSERT_TRUE(ParseReal("1e308", v));
  EXPECT_EQ(v, 1e308);
  EXPECT_FALSE(ParseReal("2e308", v));
  ASSERT_TRUE(ParseReal("-0.000e999999999999", v));
  EXPECT_EQ(v, 0.0);
  ASSERT_TRUE(ParseReal("0.0000000001e-400", v));
  EXPECT_EQ(v, 0.0);
}

}  // namespace
}  // namespace vorlan
