#pragma once
// Colour values of the game language (B << 16 | G << 8 | R, red in the low
// byte) and device colours (A << 24 | R << 16 | G << 8 | B).
#include <cstdint>

namespace vorlan {

// alpha in 0..1, clamped; the alpha byte is rounded.
uint32_t DeviceColor(int32_t color, double alpha);
// The colour value of a device colour (alpha dropped).
int32_t ColorOfDevice(uint32_t argb);
// The colour value of an image or screen pixel (A R G B).
inline int32_t ColorOfPixel(uint32_t argb) { return ColorOfDevice(argb); }

// r + 256 g + 65536 b in 64-bit arithmetic, no clamping.
int64_t MakeColorRgb(int64_t r, int64_t g, int64_t b);
// Each byte taken modulo 256 first.
int32_t MakeColorHsv(int64_t h, int64_t s, int64_t v);
// The channel bytes; remainders keep the dividend's sign.
int64_t ColorRed(int64_t c);
int64_t ColorGreen(int64_t c);
int64_t ColorBlue(int64_t c);
// H, S and V bytes of a colour value.
void ColorToHsv(int64_t c, int32_t& h, int32_t& s, int32_t& v);
// Per channel round((1 - amount) c1 + amount c2); amount not clamped.
int64_t MergeColors(int64_t c1, int64_t c2, double amount);

}  // namespace vorlan
