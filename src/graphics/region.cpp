/*
 * Works out where the region lands in the client area and converts points between the two. Factor
 * supplies the scale, RegionRect centres the scaled region, PixelRect carries that rectangle over
 * to drawable pixels, and the two point conversions reuse the same factor. Scale 0 takes its own
 * path with a separate ratio per axis.
 */
#include "graphics/region.h"

#include <algorithm>

#include "base/numbers.h"

namespace vorlan {

double RRegionLayout::Factor() const {
  // A negative scale falls through to the smaller ratio: client 1280x720 with region 640x480 gives
  // min(2, 1.5) = 1.5, so a 960x720 picture starting at X 160.
  if (Scale > 0) return Scale;
  const double fx = static_cast<double>(ClientWidth) / RegionWidth;
  const double fy = static_cast<double>(ClientHeight) / RegionHeight;
  return std::min(fx, fy);
}

RRegionRect RRegionLayout::RegionRect() const {
  if (Scale == 0) return {0, 0, ClientWidth, ClientHeight};
  const double s = Factor();
  RRegionRect r;
  r.W = RoundToInt(s * RegionWidth);
  r.H = RoundToInt(s * RegionHeight);
  r.X = (ClientWidth - r.W) / 2;
  r.Y = (ClientHeight - r.H) / 2;
  return r;
}

RRegionRect RRegionLayout::PixelRect(int32_t dw, int32_t dh) const {
  const RRegionRect r = RegionRect();
  const double fx = ClientWidth > 0 ? static_cast<double>(dw) / ClientWidth : 1.0;
  const double fy = ClientHeight > 0 ? static_cast<double>(dh) / ClientHeight : 1.0;
  // Both edges are scaled, so neighbouring bands meet without a gap.
  const int32_t x0 = RoundToInt(r.X * fx), x1 = RoundToInt((int64_t{r.X} + r.W) * fx);
  const int32_t y0 = RoundToInt(r.Y * fy), y1 = RoundToInt((int64_t{r.Y} + r.H) * fy);
  return {x0, y0, x1 - x0, y1 - y0};
}

void RRegionLayout::ClientToRegion(int32_t dx, int32_t dy, int32_t& x, int32_t& y) const {
  if (Scale == 0) {
    x = RoundToInt(static_cast<double>(int64_t{dx} * RegionWidth) / std::max(ClientWidth, 1));
    y = RoundToInt(static_cast<double>(int64_t{dy} * RegionHeight) / std::max(ClientHeight, 1));
    return;
  }
  const double s = Factor();
  // An empty client area makes the fitted factor 0, which must not reach the divisions below.
  if (s == 0) {
    x = y = 0;
    return;
  }
  const int32_t ox = (ClientWidth - RoundToInt(RegionWidth * s)) / 2;
  const int32_t oy = (ClientHeight - RoundToInt(RegionHeight * s)) / 2;
  x = RoundToInt((static_cast<double>(dx) - ox) / s);
  y = RoundToInt((static_cast<double>(dy) - oy) / s);
}

void RRegionLayout::RegionToClient(int32_t x, int32_t y, int32_t& dx, int32_t& dy) const {
  if (Scale == 0) {
    dx = RoundToInt(static_cast<double>(int64_t{x} * ClientWidth) / std::max(RegionWidth, 1));
    dy = RoundToInt(static_cast<double>(int64_t{y} * ClientHeight) / std::max(RegionHeight, 1));
    return;
  }
  const double s = Factor();
  // Each size is halved on its own, so client 640 and region 481 at scale 1 give 320 - 240 = 80,
  // where RegionRect gives 159 / 2 = 79.
  dx = SaturatingAdd(ClientWidth / 2 - RoundToInt(s * RegionWidth) / 2, RoundToInt(s * x));
  dy = SaturatingAdd(ClientHeight / 2 - RoundToInt(s * RegionHeight) / 2, RoundToInt(s * y));
}

}  // namespace vorlan
