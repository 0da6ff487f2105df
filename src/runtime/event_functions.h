#pragma once
// The built-in functions that perform events from code: event_perform,
// event_perform_object, event_user, event_inherited (and the action that
// does what event_inherited does).
#include <cstddef>

namespace vorlan {

struct FunctionTableEntry;

const FunctionTableEntry* EventFunctionTable(size_t& count);

}  // namespace vorlan
