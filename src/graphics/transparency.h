#pragma once
// Turning a loaded picture into a transparent one, in place: the colour key
// of the bottom-left pixel, softened edges, and transparent pixels that
// carry their neighbours' colours so that filtered drawing does not darken
// the edges. Each visits the pixels row by row from the top.
#include "graphics/bitmap32.h"

namespace vorlan {

// Every pixel of the bottom-left pixel's red, green and blue gets alpha 0.
void MakeTransparent(TBitmap32& image);
// Each transparent pixel (alpha 0 when the scan reaches it) lowers by 32 the
// alpha of every pixel of the 3 x 3 block around it, itself included, whose
// alpha is at least 32.
void SmoothEdges(TBitmap32& image);
// Each transparent pixel takes the whole value of its first neighbour with a
// non-zero alpha (left, right, above, below), then alpha 0 again.
void BleedTransparentColors(TBitmap32& image);
// The three above as a loader applies them: the key and the bleeding when
// `transparent`, the edges when `smooth`.
void PrepareTransparency(TBitmap32& image, bool transparent, bool smooth);
// Over the area both share from the top-left: alpha := alpha x (R + G + B of
// the other's pixel) div 765.
void AlphaFromImage(TBitmap32& image, const TBitmap32& other);

}  // namespace vorlan
