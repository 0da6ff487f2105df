#pragma once
// Where the region (the room pixels being shown) sits in the window's
// client area, and the mouse arithmetic between the two. Pure functions so
// that the window and tests share them.
#include <cstdint>

namespace vorlan {

struct RRegionRect {
  int32_t X = 0;
  int32_t Y = 0;
  int32_t W = 0;
  int32_t H = 0;
  bool operator==(const RRegionRect&) const = default;
};

// The region's layout: client size cw x ch, region size rw x rh and the
// region scale (positive: fixed factor; 0: stretch to the client area;
// negative: the largest factor that fits, keeping the aspect ratio).
struct RRegionLayout {
  int32_t ClientWidth = 640;
  int32_t ClientHeight = 480;
  int32_t RegionWidth = 640;
  int32_t RegionHeight = 480;
  double Scale = 1.0;

  // The factor in use (never for scale 0).
  double Factor() const;
  // The rectangle of the client area the region is shown in, centred; it
  // may be larger than the client area.
  RRegionRect RegionRect() const;
  // RegionRect in the pixels of a drawable of dw x dh, which is larger
  // than the client area (counted in points) on high-DPI screens.
  RRegionRect PixelRect(int32_t dw, int32_t dh) const;
  // A point of the client area (relative to its top-left) to region pixels.
  void ClientToRegion(int32_t dx, int32_t dy, int32_t& x, int32_t& y) const;
  // A region point to the client area (relative to its top-left). Its
  // centring offset may differ by one pixel from RegionRect's when both
  // sizes are odd; the mouse setters have always placed it so.
  void RegionToClient(int32_t x, int32_t y, int32_t& dx, int32_t& dy) const;
};

}  // namespace vorlan
