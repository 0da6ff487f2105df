#pragma once
// Built-in functions that convert values to and from text and work on byte
// strings (positions count from 1).
#include <cstddef>

#include "code/function_registry.h"

namespace vorlan {

const FunctionTableEntry* StringFunctionTable(size_t& count);

}  // namespace vorlan
