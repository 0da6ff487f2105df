#pragma once
// The date_* built-in functions of the game language.
#include <cstddef>

#include "code/function_registry.h"

namespace vorlan {

// The 47 functions, bound by name (see code/module_bindings.h).
extern const FunctionTableEntry kDateFunctions[];
extern const size_t kDateFunctionCount;
const FunctionTableEntry* DateFunctionTable(size_t& count);

}  // namespace vorlan
