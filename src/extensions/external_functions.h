#pragma once
// The external_* built-in functions: games define functions of shared
// libraries themselves and call them.
#include <cstddef>

#include "code/function_registry.h"

namespace vorlan {

// external_define, external_call, external_free and the fixed-count
// variants, bound by name (see code/module_bindings.h).
const FunctionTableEntry* ExternalFunctionTable(size_t& count);

}  // namespace vorlan
