#pragma once
// How the resource functions reach graphics: textures that follow changed
// pictures, and pictures grabbed from the drawing area and from surfaces.
#include <functional>

namespace vorlan {

class CGraphics;
class Runner;

// Fills the runner's picture hooks. `graphics` gives the graphics in use
// when a hook runs (null: none, and the hooks do nothing).
void ConnectResourceGraphics(Runner& runner, std::function<CGraphics*()> graphics);

}  // namespace vorlan
