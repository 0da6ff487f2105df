/*
 * Converts colours between the game's order, with red in the low byte, and the device's order,
 * with blue there, and also to and from hue, saturation and value bytes. Mixing splits both
 * colours into channels, blends each one and joins them again through MakeColorRgb.
 */
#include "graphics/color.h"

#include <algorithm>
#include <cmath>

#include "base/numbers.h"

namespace vorlan {

// Exchanges red and blue and puts alpha on top: colour 255, pure red, with alpha 1 gives
// 0xFFFF0000.
uint32_t DeviceColor(int32_t color, double alpha) {
  double a = alpha * 255.0;
  if (!(a >= 0)) a = 0;  // NaN too
  if (a > 255) a = 255;
  const uint32_t ab = static_cast<uint32_t>(RoundToInt(a));
  const uint32_t c = static_cast<uint32_t>(color);
  return (ab << 24) | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

int32_t ColorOfDevice(uint32_t argb) {
  return static_cast<int32_t>(((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16));
}

int64_t MakeColorRgb(int64_t r, int64_t g, int64_t b) {
  // Wrapping like the 64-bit machine arithmetic; huge inputs saturate first.
  return static_cast<int64_t>(static_cast<uint64_t>(r) + 256u * static_cast<uint64_t>(g) +
                              65536u * static_cast<uint64_t>(b));
}

int32_t MakeColorHsv(int64_t hb, int64_t sb, int64_t vb) {
  hb %= 256;
  sb %= 256;
  vb %= 256;
  // Hue byte 255 gives 360 degrees, which is the same as 0 and would otherwise fall into sector
  // 5's default case.
  double hue = hb * 360.0 / 255.0;
  if (hue == 360.0) hue = 0;
  const double s = sb / 255.0;
  const double v = vb / 255.0;
  double r, g, b;
  if (s == 0) {
    r = g = b = v;
  } else {
    // The sector picks which channels get v, p and the sloping q or t. Bytes 85, 255, 255 give hue
    // 120, sector 2 and f = 0, so only green is full and the result is 65280.
    const int sector = static_cast<int>(std::trunc(hue / 60.0));
    const double f = hue / 60.0 - sector;
    const double p = v * (1 - s);
    const double q = v * (1 - s * f);
    const double t = v * (1 - s * (1 - f));
    switch (sector) {
      case 0: r = v; g = t; b = p; break;
      case 1: r = q; g = v; b = p; break;
      case 2: r = p; g = v; b = t; break;
      case 3: r = p; g = q; b = v; break;
      case 4: r = t; g = p; b = v; break;
      default: r = v; g = p; b = q; break;
    }
  }
  const int32_t rb = static_cast<int32_t>(std::trunc(r * 255));
  const int32_t gb = static_cast<int32_t>(std::trunc(g * 255));
  const int32_t bb = static_cast<int32_t>(std::trunc(b * 255));
  return rb + 256 * gb + 65536 * bb;
}

// Colour 0x102030 splits into red 48, green 32 and blue 16.
int64_t ColorRed(int64_t c) { return c % 256; }
int64_t ColorGreen(int64_t c) { return (c / 256) % 256; }
int64_t ColorBlue(int64_t c) { return (c / 65536) % 256; }

void ColorToHsv(int64_t c, int32_t& h, int32_t& s, int32_t& v) {
  const double r = ColorRed(c) / 255.0;
  const double g = ColorGreen(c) / 255.0;
  const double b = ColorBlue(c) / 255.0;
  const double mx = std::max({r, g, b});
  const double mn = std::min({r, g, b});
  const double delta = mx - mn;
  const double sat = mx != 0 ? delta / mx : 0;
  double hue = 0;
  // A zero saturation means grey, where delta is 0 and the hue divisions must not run.
  if (sat != 0) {
    if (r == mx)
      hue = (g - b) * 60 / delta;
    else if (g == mx)
      hue = (b - r) * 60 / delta + 120;
    else
      hue = (r - g) * 60 / delta + 240;
    // Happens when red is largest and blue exceeds green. Full red and blue give -60, then 300,
    // stored as 212.
    if (hue < 0) hue += 360;
  }
  v = static_cast<int32_t>(std::trunc(mx * 255));
  s = static_cast<int32_t>(std::trunc(sat * 255));
  h = static_cast<int32_t>(std::trunc(hue * 255 / 360));
}

// Amount 0.25 between red 100 and 200 gives 125. An amount outside 0..1 extrapolates, and a
// channel beyond 0..255 then spills into its neighbours when joined.
int64_t MergeColors(int64_t c1, int64_t c2, double amount) {
  auto mix = [amount](int64_t a, int64_t b) {
    return RoundToInt64((1 - amount) * static_cast<double>(a) + amount * static_cast<double>(b));
  };
  const int64_t r = mix(ColorRed(c1), ColorRed(c2));
  const int64_t g = mix(ColorGreen(c1), ColorGreen(c2));
  const int64_t b = mix(ColorBlue(c1), ColorBlue(c2));
  return MakeColorRgb(r, g, b);
}

}  // namespace vorlan
