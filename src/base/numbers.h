#pragma once
// The one place where reals become integers. Games pass reals everywhere an
// integer is meant; they expect round-half-to-even, and nothing may wrap.
#include <cstdint>

namespace vorlan {

// Nearest integer, ties to even; saturates at the int32 range; NaN gives 0.
int32_t RoundToInt(double value);

// Same rule, 64-bit range.
int64_t RoundToInt64(double value);

// The largest integer not above the value (sub-images, grid cells),
// saturating like the rounding above; NaN gives 0.
int32_t FloorToInt(double value);
int64_t FloorToInt64(double value);

// Sums and differences of screen coordinates that games may push to the
// ends of the range: saturating instead of wrapping.
int32_t SaturatingAdd(int32_t a, int32_t b);
int32_t SaturatingSub(int32_t a, int32_t b);

}  // namespace vorlan
