#pragma once
// The window, debug message, priority, title and clipboard built-in
// functions of the game language.
#include <cstddef>
#include <string>

#include "code/function_registry.h"
#include "code/value.h"

namespace vorlan {

// window_handle, show_debug_message, set_program_priority,
// set_application_title and the three clipboard functions, bound by name
// (see code/module_bindings.h).
extern const FunctionTableEntry kSystemFunctions[];
extern const size_t kSystemFunctionCount;
const FunctionTableEntry* SystemFunctionTable(size_t& count);

// A value as a message shows it: a string as it is, a whole real as an
// integer, any other real with two decimals.
std::string MessageValueText(const RValue& value);

}  // namespace vorlan
