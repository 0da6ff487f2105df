#pragma once
// The mplay_* built-in functions of the game language.
#include <cstddef>

#include "code/function_registry.h"

namespace vorlan {

// The 29 functions, bound by name (see code/module_bindings.h).
const FunctionTableEntry* MultiplayerFunctionTable(size_t& count);

}  // namespace vorlan
