// Every picture is one quad: corners top-left, top-right, bottom-right,
// bottom-left, moved by half a pixel so that texel centres meet pixel
// centres.
#include <cmath>

#include "base/numbers.h"
#include "graphics/color.h"
#include "graphics/display.h"
#include "graphics/draw.h"
#include "graphics/texture_table.h"

namespace vorlan {

namespace {

// All colour channels at 255, the neutral tint for pictures drawn without a colour of their own.
constexpr int32_t kWhite = 16777215;
// In radians. An angle smaller than this draws upright, which skips the sine and cosine; even 1000
// pixels from the pivot the ignored turn moves a corner by less than one pixel.
constexpr double kMinAngle = 0.001;

}  // namespace

// The offsets dx and dy are relative to (x, y), which is also the pivot of the turn. With y
// growing downwards a positive angle turns counter-clockwise: an offset of (10, 0) at a quarter
// turn lands at (x, y - 10). The callers pass offsets that are already scaled and moved by half a
// pixel.
void CDraw::Quad(uint32_t texture, double x, double y, double angle, const double (&dx)[4], const double (&dy)[4],
                 const uint32_t (&colors)[4], double u0, double v0, double u1, double v1) {
  // Pictures always clamp; the repeat state comes back only through
  // texture_set_repeat (or a device reset).
  device_.SetTextureRepeat(false);
  // The six vertices asked for here must match the six put calls at the end. A null answer drops
  // the quad.
  RVertex* out = device_.Reserve(PrimClass::Triangles, texture, 6);
  if (out == nullptr) return;
  double px[4], py[4];
  if (std::fabs(angle) < kMinAngle) {
    for (int i = 0; i < 4; ++i) {
      px[i] = x + dx[i];
      py[i] = y + dy[i];
    }
  } else {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    for (int i = 0; i < 4; ++i) {
      px[i] = x + dx[i] * c + dy[i] * s;
      py[i] = y - dx[i] * s + dy[i] * c;
    }
  }
  // Corner order again: u changes between left and right, v between top and bottom.
  const double us[4] = {u0, u1, u1, u0};
  const double vs[4] = {v0, v0, v1, v1};
  const float z = static_cast<float>(DrawDepth);
  auto put = [&](int i) {
    *out++ = RVertex{static_cast<float>(px[i]), static_cast<float>(py[i]), z, colors[i], static_cast<float>(us[i]),
                     static_cast<float>(vs[i])};
  };
  // Two triangles, 0-1-2 and 0-2-3, which share the diagonal from top-left to bottom-right.
  put(0);
  put(1);
  put(2);
  put(0);
  put(2);
  put(3);
}

void CDraw::DrawTexture(int32_t id, double x, double y) {
  const RTexture* t = textures_.Get(id);
  if (t == nullptr || !Ready()) return;
  const double w = t->ImageWidth, h = t->ImageHeight;
  const double dx[4] = {-0.5, w - 0.5, w - 0.5, -0.5};
  const double dy[4] = {-0.5, -0.5, h - 0.5, h - 0.5};
  const uint32_t c[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  // Texture coordinates stop where the picture ends, not where the texture ends: a picture 100
  // wide in a texture 128 wide uses u from 0 to 0.78125, which leaves the padding out.
  Quad(t->Texture, x, y, 0, dx, dy, c, 0, 0, w / t->TextureWidth, h / t->TextureHeight);
}

void CDraw::DrawTextureExt(int32_t id, int32_t color, double alpha, double angle, double xscale, double yscale,
                           double xorigin, double yorigin, double x, double y) {
  const RTexture* t = textures_.Get(id);
  if (t == nullptr || !Ready()) return;
  // The origin is scaled together with the picture, so that its pixel lands on (x, y). With xscale
  // 2, xorigin 8 and a picture 16 wide, left is -16.5 and right is 15.5. A negative scale puts
  // right to the left of left, which mirrors the picture.
  const double left = -xscale * xorigin - 0.5;
  const double top = -yscale * yorigin - 0.5;
  const double right = left + xscale * t->ImageWidth;
  const double bottom = top + yscale * t->ImageHeight;
  const double dx[4] = {left, right, right, left};
  const double dy[4] = {top, top, bottom, bottom};
  const uint32_t dc = DeviceColor(color, alpha);
  const uint32_t c[4] = {dc, dc, dc, dc};
  Quad(t->Texture, x, y, angle, dx, dy, c, 0, 0, static_cast<double>(t->ImageWidth) / t->TextureWidth,
       static_cast<double>(t->ImageHeight) / t->TextureHeight);
}

void CDraw::DrawTexturePart(int32_t id, int32_t color, double alpha, double angle, double left, double top,
                            double width, double height, double xscale, double yscale, double x, double y) {
  DrawTextureGeneral(id, color, color, color, color, alpha, angle, left, top, width, height, xscale, yscale, x, y);
}

void CDraw::DrawTextureGeneral(int32_t id, int32_t c1, int32_t c2, int32_t c3, int32_t c4, double alpha,
                               double angle, double left, double top, double width, double height, double xscale,
                               double yscale, double x, double y) {
  const RTexture* t = textures_.Get(id);
  if (t == nullptr || !Ready()) return;
  // The part is placed by its own top-left corner, which is also the point it turns around; there
  // is no origin here.
  const double right = width * xscale - 0.5;
  const double bottom = height * yscale - 0.5;
  const double dx[4] = {-0.5, right, right, -0.5};
  const double dy[4] = {-0.5, -0.5, bottom, bottom};
  const uint32_t c[4] = {DeviceColor(c1, alpha), DeviceColor(c2, alpha), DeviceColor(c3, alpha),
                         DeviceColor(c4, alpha)};
  const double tw = t->TextureWidth, th = t->TextureHeight;
  // Left, top, width and height count picture pixels before scaling, but the division is by the
  // texture's size because the coordinates span the whole texture, padding included.
  Quad(t->Texture, x, y, angle, dx, dy, c, left / tw, top / th, (left + width) / tw, (top + height) / th);
}

void CDraw::DrawTextureTiled(int32_t id, bool htiled, bool vtiled, int32_t color, double alpha, double areaLeft,
                             double areaTop, double areaWidth, double areaHeight, double x, double y,
                             double xscale, double yscale, double xorigin, double yorigin) {
  const RTexture* t = textures_.Get(id);
  if (t == nullptr || !Ready()) return;
  // The grid advances in whole pixels, so the scaled size is rounded to get the cell.
  const int32_t cw = RoundToInt(t->ImageWidth * xscale);
  const int32_t ch = RoundToInt(t->ImageHeight * yscale);
  // A cell of 0 would divide by zero below and never advance the loops. Negative scales end here
  // too.
  if (cw < 1 || ch < 1) return;
  // No picture is this large: an area that would take more tiles (or
  // lies this far out) is a game's runaway value, not something to draw.
  constexpr double kFarEdge = 4611686018427387904.0;  // 2^62
  constexpr double kMaxTiles = 16777216.0;
  // Written as a negated "all in range" so that a NaN, for which each comparison is false, also
  // returns.
  if (!(std::fabs(areaLeft) < kFarEdge && std::fabs(areaTop) < kFarEdge && areaWidth < kFarEdge &&
        areaHeight < kFarEdge))
    return;
  // The first cell at or left of the area's start, on the tiling grid:
  // whole cells at once, then exactly.
  auto first = [](int32_t pos, int32_t cell, double areaStart, bool tiled) -> int64_t {
    int64_t p = pos;
    if (tiled) {
      // Division truncates towards zero, so this and the next line bring p to between 1 - cell and
      // 0 while it stays on the grid. Position 70 with cell 32 becomes 6, then -26.
      p -= (p / cell) * cell;
      if (p >= 1) p -= cell;
      // Jumps close to the area in one go and stops a cell short, so that the loop after it
      // settles the exact cell in a few steps. From -26 with the area starting at 100, cells is 2,
      // p jumps to 6, and the loop ends at 70, whose cell reaches 102.
      const double cells = std::floor((areaStart - static_cast<double>(p + cell)) / cell);
      if (cells > 1) p += static_cast<int64_t>(cells - 1) * cell;
      while (areaStart > static_cast<double>(p + cell)) p += cell;
    }
    return p;
  };
  const int64_t x0 = first(RoundToInt(x), cw, areaLeft, htiled);
  const int64_t y0 = first(RoundToInt(y), ch, areaTop, vtiled);
  // An estimate of the work before anything is drawn; a direction without tiling counts as 1.
  const double columns = htiled ? std::ceil((areaLeft + areaWidth - static_cast<double>(x0)) / cw) : 1;
  const double rows = vtiled ? std::ceil((areaTop + areaHeight - static_cast<double>(y0)) / ch) : 1;
  if (columns * rows > kMaxTiles) return;
  const double left = -xscale * xorigin - 0.5;
  const double top = -yscale * yorigin - 0.5;
  const double dx[4] = {left, left + xscale * t->ImageWidth, left + xscale * t->ImageWidth, left};
  const double dy[4] = {top, top, top + yscale * t->ImageHeight, top + yscale * t->ImageHeight};
  const uint32_t dc = DeviceColor(color, alpha);
  const uint32_t c[4] = {dc, dc, dc, dc};
  const double u1 = static_cast<double>(t->ImageWidth) / t->TextureWidth;
  const double v1 = static_cast<double>(t->ImageHeight) / t->TextureHeight;
  // Without tiling x0 and y0 are the rounded position itself, and the breaks end each loop after
  // one pass. Tiles are not cut at the area's edges: the last column and row may reach beyond
  // them.
  for (int64_t cx = x0; static_cast<double>(cx) < areaLeft + areaWidth; cx += cw) {
    for (int64_t cy = y0; static_cast<double>(cy) < areaTop + areaHeight; cy += ch) {
      Quad(t->Texture, static_cast<double>(cx), static_cast<double>(cy), 0, dx, dy, c, 0, 0, u1, v1);
      if (!vtiled) break;
    }
    if (!htiled) break;
  }
}

}  // namespace vorlan
