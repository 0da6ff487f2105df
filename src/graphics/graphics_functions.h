#pragma once
// The built-in functions of the display, drawing, texture and surface
// subsystems, bound by name into the registry's fixed list.
#include <cstddef>

#include "code/function_registry.h"

namespace vorlan {

class CGraphics;
class Runner;

// The implemented entries (those of views, text, tiles and sprite and
// background drawing come with their subsystems).
const FunctionTableEntry* GraphicsFunctionTable(size_t& count);

// The graphics subsystem a runner's built-in functions draw with; null
// when none is attached (drawing then does nothing and queries give 0).
void AttachGraphics(Runner& runner, CGraphics* graphics);
CGraphics* GraphicsOf(const Runner& runner);

}  // namespace vorlan
