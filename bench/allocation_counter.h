#pragma once
// How many times the program has allocated memory so far: the benchmarks
// report allocations per step, which the step's hot loops keep at zero.
#include <cstdint>

namespace vorlan {

uint64_t AllocationCount();

}  // namespace vorlan
