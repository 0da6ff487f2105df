#pragma once
// The built-in functions of the graphics module, registered in the
// registry's fixed order. Functions whose subsystem is not built yet (views,
// text, tiles, sprite and background drawing) are registered without an
// implementation and report that when called.
#include <cstddef>

#include "code/function_registry.h"

namespace vorlan {

class CGraphics;
class Runner;

inline constexpr size_t kGraphicsFunctionCount = 206;

void RegisterGraphicsFunctions(FunctionRegistry& registry);

// The graphics subsystem a runner's built-in functions draw with; null
// when none is attached (drawing then does nothing and queries give 0).
void AttachGraphics(Runner& runner, CGraphics* graphics);
CGraphics* GraphicsOf(const Runner& runner);

}  // namespace vorlan
