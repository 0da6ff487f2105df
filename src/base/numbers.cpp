/*
 * Turns reals into 32-bit or 64-bit integers in two steps: a rounding rule (nearest or floor) that
 * sends NaN to 0, then a clamp to the target range before the cast. The int32 sums use the same
 * idea, working in 64 bits and clamping at the end.
 */
#include "base/numbers.h"

#include <cmath>
#include <limits>

namespace vorlan {

namespace {
template <typename T>
T Saturate(double r) {
  constexpr double kMin = static_cast<double>(std::numeric_limits<T>::min());
  constexpr double kMax = static_cast<double>(std::numeric_limits<T>::max());
  if (r <= kMin) return std::numeric_limits<T>::min();
  // The int64 maximum becomes 2^63 as a double, one more than fits. Testing with >= catches that
  // value too, since casting it would be undefined.
  if (r >= kMax) return std::numeric_limits<T>::max();
  return static_cast<T>(r);
}

template <typename T>
T RoundSaturating(double value) {
  if (std::isnan(value)) return 0;
  // nearbyint honours the default rounding mode, which is to-nearest-even.
  return Saturate<T>(std::nearbyint(value));
}

template <typename T>
T FloorSaturating(double value) {
  if (std::isnan(value)) return 0;
  return Saturate<T>(std::floor(value));
}
}  // namespace

int32_t RoundToInt(double value) { return RoundSaturating<int32_t>(value); }

int64_t RoundToInt64(double value) { return RoundSaturating<int64_t>(value); }

int32_t FloorToInt(double value) { return FloorSaturating<int32_t>(value); }

int64_t FloorToInt64(double value) { return FloorSaturating<int64_t>(value); }

namespace {
int32_t ClampToInt(int64_t v) {
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}
}  // namespace

// Widening one operand first makes the whole sum 64-bit, so it cannot overflow before the clamp.
int32_t SaturatingAdd(int32_t a, int32_t b) { return ClampToInt(int64_t{a} + b); }

int32_t SaturatingSub(int32_t a, int32_t b) { return ClampToInt(int64_t{a} - b); }

}  // namespace vorlan
