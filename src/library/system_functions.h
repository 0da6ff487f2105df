#pragma once
// The window, debug message, priority, title and clipboard built-in
// functions of the game language.
#include <cstddef>
#include <string>

#include "code/function_registry.h"
#include "code/value.h"

namespace vorlan {

// In the registry's fixed order: window_handle, show_debug_message,
// set_program_priority, set_application_title.
extern const FunctionTableEntry kSystemFunctions[];
extern const size_t kSystemFunctionCount;

// clipboard_has_text, clipboard_set_text, clipboard_get_text.
extern const FunctionTableEntry kClipboardFunctions[];
extern const size_t kClipboardFunctionCount;

// A value as a message shows it: a string as it is, a whole real as an
// integer, any other real with two decimals.
std::string MessageValueText(const RValue& value);

}  // namespace vorlan
