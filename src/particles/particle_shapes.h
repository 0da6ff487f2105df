#pragma once
// The pictures of the built-in particle shapes, drawn in code: 64 x 64,
// pure white, with the shape's brightness as alpha, so a particle drawn
// tinted takes on its colour. The origin is the centre (32, 32).
#include <cstdint>

#include "graphics/bitmap32.h"

namespace vorlan {

inline constexpr int32_t kParticleShapeSize = 64;
inline constexpr int32_t kParticleShapeOrigin = 32;

// Shape 0 (pixel) to 13 (snow); an empty picture for any other number.
TBitmap32 ParticleShapeImage(int32_t shape);

}  // namespace vorlan
