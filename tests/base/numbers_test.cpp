/*
 * Feeds tables of doubles and integers at and beyond the integer limits to the rounding, flooring
 * and saturating helpers and compares the exact results. Values past an end of the range are
 * expected at that end, and NaN is expected as 0.
 */
#include "base/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorlan {
namespace {

// 2.5 gives 2 and 3.5 gives 4, which rounding halves away from zero would not do.
TEST(RoundToInt, HalvesGoToEvenAndExtremesSaturate) {
  struct Case {
    double in;
    int32_t out;
  } cases[] = {
      {2.5, 2},          {3.5, 4},          {-2.5, -2},       {-3.5, -4},
      {0.49999, 0},      {1.5, 2},          {-0.5, 0},        {1e300, 2147483647},
      {-1e300, -2147483647 - 1},            {std::nan(""), 0},
      {std::numeric_limits<double>::infinity(), 2147483647},
      {2147483647.4, 2147483647},           {-2147483648.6, -2147483647 - 1},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundToInt(c.in), c.out) << c.in;
}

TEST(RoundToInt64, SaturatesAtItsOwnRange) {
  // This is exactly halfway between two integers, so the even one wins; the value also lies far
  // beyond 32 bits.
  EXPECT_EQ(RoundToInt64(5e9 + 0.5), 5000000000LL);
  EXPECT_EQ(RoundToInt64(1e30), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(RoundToInt64(-1e30), std::numeric_limits<int64_t>::min());
}

TEST(FloorToInt, TakesTheFloorAndSaturates) {
  struct Case {
    double in;
    int64_t out64;
    int32_t out32;
  } cases[] = {
      {2.9, 2, 2},
      {-0.5, -1, -1},
      {-2.0, -2, -2},
      {1e30, std::numeric_limits<int64_t>::max(), 2147483647},
      {-1e30, std::numeric_limits<int64_t>::min(), -2147483647 - 1},
      {std::nan(""), 0, 0},
      {-std::numeric_limits<double>::infinity(), std::numeric_limits<int64_t>::min(), -2147483647 - 1},
      {2147483647.9, 2147483647, 2147483647},
  };
  for (const auto& c : cases) {
    // 2147483647.9 floors to a value that still fits 32 bits, so both widths agree.
    EXPECT_EQ(FloorToInt64(c.in), c.out64) << c.in;
    EXPECT_EQ(FloorToInt(c.in), c.out32) << c.in;
  }
}

TEST(SaturatingAdd, StopsAtTheEndsOfTheRange) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max(), kMin = std::numeric_limits<int32_t>::min();
  EXPECT_EQ(SaturatingAdd(kMax, 1), kMax);
  EXPECT_EQ(SaturatingAdd(kMin, -1), kMin);
  EXPECT_EQ(SaturatingAdd(100, -30), 70);
  EXPECT_EQ(SaturatingSub(kMin, 1), kMin);
  // The true result is 2147483648, one more than kMax.
  EXPECT_EQ(SaturatingSub(0, kMin), kMax);
  EXPECT_EQ(SaturatingSub(5, 7), -2);
}

}  // namespace
}  // namespace vorlan
