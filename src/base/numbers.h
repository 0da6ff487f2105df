#pragma once
// The one place where reals become integers. Games pass reals everywhere an
// integer is meant; they expect round-half-to-even, and nothing may wrap.
#include <cstdint>

namespace vorlan {

// Nearest integer, ties to even; saturates at the int32 range; NaN gives 0.
int32_t RoundToInt(double value);

// Same rule, 64-bit range.
int64_t RoundToInt64(double value);

}  // namespace vorlan
