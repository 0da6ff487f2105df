#pragma once
// The built-in functions that create, find, count, change, destroy,
// deactivate and activate instances.
#include <cstddef>

namespace vorlan {

struct FunctionTableEntry;

const FunctionTableEntry* InstanceFunctionTable(size_t& count);

}  // namespace vorlan
