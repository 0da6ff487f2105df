#pragma once
// Built-in functions that run code given as text, call scripts by index,
// reach variables by name and report errors: execute_string, execute_file,
// script_execute, variable_global_*, variable_local_* and show_error.
#include <cstddef>

#include "code/function_registry.h"

namespace vorlan {

const FunctionTableEntry* CodeFunctionTable(size_t& count);

}  // namespace vorlan
