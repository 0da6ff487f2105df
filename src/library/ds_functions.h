#pragma once
// The ds_* built-in functions of the game language.
#include <cstddef>

#include "code/function_registry.h"

namespace vorlan {

// The module's implementations, bound to the registry by name.
const FunctionTableEntry* DataStructureFunctionTable(size_t& count);

// Messages of the data-structure functions.
inline constexpr const char* kNoSuchDataStructure = "Data structure with index does not exist.";
inline constexpr const char* kInvalidDataStructureText = "Data structure string is not valid.";
inline constexpr const char* kDataStructureTooLarge = "Data structure is too large to write.";
inline constexpr const char* kGridTooLarge = "Grid size is too large.";

}  // namespace vorlan
