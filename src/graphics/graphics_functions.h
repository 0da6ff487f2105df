#pragma once
// The built-in functions of the display, drawing, texture and surface
// subsystems, bound by name into the registry's fixed list.
#include <cstddef>

#include "code/function_registry.h"

namespace vorlan {

class CGraphics;
class Runner;

// The implemented entries (tile functions come with the room resources).
const FunctionTableEntry* GraphicsFunctionTable(size_t& count);

}  // namespace vorlan
