#pragma once
// The built-in functions behind the standard drag-and-drop actions (names
// beginning with action_). They act on self, take their arguments already
// evaluated and read the relative flag from the action runner.
#include <cstddef>

namespace vorlan {

struct FunctionTableEntry;

const FunctionTableEntry* ActionFunctionTable(size_t& count);

}  // namespace vorlan
