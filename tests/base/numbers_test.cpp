#include "base/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorlan {
namespace {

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
  EXPECT_EQ(RoundToInt64(5e9 + 0.5), 5000000000LL);
  EXPECT_EQ(RoundToInt64(1e30), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(RoundToInt64(-1e30), std::numeric_limits<int64_t>::min());
}

}  // namespace
}  // namespace vorlan
