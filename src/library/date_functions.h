#pragma once
// The date_* built-in functions of the game language.
#include <cstddef>

#include "code/function_registry.h"

namespace vorlan {

// In the registry's fixed order (47 functions, the end of the misc group).
extern const FunctionTableEntry kDateFunctions[];
extern const size_t kDateFunctionCount;

}  // namespace vorlan
