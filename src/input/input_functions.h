#pragma once
// The built-in functions and variables of keyboard, mouse and joystick.
#include <cstddef>

#include "code/function_registry.h"

namespace vorlan {

class BuiltinVariableTable;

// keyboard_*, mouse_check_*, mouse_wheel_*, joystick_*, io_*, *_wait.
const FunctionTableEntry* InputFunctionTable(size_t& count);

// mouse_x, mouse_y, mouse_button, mouse_lastbutton, keyboard_key,
// keyboard_lastkey, keyboard_lastchar, keyboard_string.
void InstallInputVariables(BuiltinVariableTable& table);

}  // namespace vorlan
