#pragma once
// Built-in functions of arithmetic, random numbers, value selection and
// plane geometry.
#include <cstddef>

#include "code/function_registry.h"

namespace vorlan {

const FunctionTableEntry* MathFunctionTable(size_t& count);

}  // namespace vorlan
