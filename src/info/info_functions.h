#pragma once
// The built-in functions of splash screens and the game information.
#include <cstddef>

namespace vorlan {

struct FunctionTableEntry;

const FunctionTableEntry* InfoFunctionTable(size_t& count);

}  // namespace vorlan
