#pragma once
// The built-in functions of the dialogs: messages, questions, input boxes,
// menus, choosers and the high-score table.
#include <cstddef>

#include "code/function_registry.h"

namespace vorlan {

const FunctionTableEntry* DialogFunctionTable(size_t& count);

}  // namespace vorlan
