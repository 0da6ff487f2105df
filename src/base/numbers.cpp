#include "base/numbers.h"

#include <cmath>
#include <limits>

namespace vorlan {

namespace {
template <typename T>
T RoundSaturating(double value) {
  if (std::isnan(value)) return 0;
  // nearbyint honours the default rounding mode, which is to-nearest-even.
  double r = std::nearbyint(value);
  constexpr double kMin = static_cast<double>(std::numeric_limits<T>::min());
  constexpr double kMax = static_cast<double>(std::numeric_limits<T>::max());
  if (r <= kMin) return std::numeric_limits<T>::min();
  if (r >= kMax) return std::numeric_limits<T>::max();
  return static_cast<T>(r);
}
}  // namespace

int32_t RoundToInt(double value) { return RoundSaturating<int32_t>(value); }

int64_t RoundToInt64(double value) { return RoundSaturating<int64_t>(value); }

}  // namespace vorlan
