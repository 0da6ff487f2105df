#pragma once
// The built-in functions that ask where instances touch: place_free,
// place_empty, place_meeting, instance_place, the position_ and collision_
// queries, and destroying or changing the instances at a point.
#include <cstddef>

namespace vorlan {

struct FunctionTableEntry;

const FunctionTableEntry* CollisionFunctionTable(size_t& count);

}  // namespace vorlan
