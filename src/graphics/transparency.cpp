/*
 * Edits alpha and colour directly in the bitmap it is given. PrepareTransparency fixes the order:
 * the colour key makes pixels transparent, smoothing then eats into the alpha around them, and
 * bleeding comes last so that it also reaches pixels that smoothing emptied. AlphaFromImage stands
 * apart and scales alpha by a second picture's brightness.
 */
#include "graphics/transparency.h"

#include <algorithm>

namespace vorlan {

namespace {
uint32_t AlphaOf(uint32_t p) { return p >> 24; }
// At most 3 x 255 = 765, the divisor in AlphaFromImage.
uint32_t Brightness(uint32_t p) { return (p & 0xFF) + (p >> 8 & 0xFF) + (p >> 16 & 0xFF); }
}  // namespace

void MakeTransparent(TBitmap32& image) {
  if (image.Empty()) return;
  uint32_t key = image.At(0, image.Height() - 1) & 0x00FFFFFFu;
  uint32_t* p = image.Pixels();
  for (size_t i = 0, n = size_t(image.Width()) * size_t(image.Height()); i < n; ++i)
    if ((p[i] & 0x00FFFFFFu) == key) p[i] = key;
}

void SmoothEdges(TBitmap32& image) {
  int32_t w = image.Width(), h = image.Height();
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      if (AlphaOf(image.At(x, y)) != 0) continue;
      for (int32_t ny = std::max(y - 1, 0); ny <= std::min(y + 1, h - 1); ++ny) {
        for (int32_t nx = std::max(x - 1, 0); nx <= std::min(x + 1, w - 1); ++nx) {
          uint32_t& q = image.At(nx, ny);
          // Changes act on the scan in progress: a pixel lowered from 32 to 0 counts as
          // transparent once the scan reaches it.
          if (AlphaOf(q) >= 32) q -= 32u << 24;
        }
      }
    }
  }
}

void BleedTransparentColors(TBitmap32& image) {
  int32_t w = image.Width(), h = image.Height();
  const int32_t dx[] = {-1, 1, 0, 0}, dy[] = {0, 0, -1, 1};
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      uint32_t& p = image.At(x, y);
      if (AlphaOf(p) != 0) continue;
      for (int k = 0; k < 4; ++k) {
        int32_t nx = x + dx[k], ny = y + dy[k];
        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
        uint32_t q = image.At(nx, ny);
        if (AlphaOf(q) == 0) continue;
        // Alpha stays 0, so a borrowed colour is not passed on to further transparent pixels.
        p = q & 0x00FFFFFFu;
        break;
      }
    }
  }
}

void PrepareTransparency(TBitmap32& image, bool transparent, bool smooth) {
  if (transparent) MakeTransparent(image);
  if (smooth) SmoothEdges(image);
  if (transparent) BleedTransparentColors(image);
}

void AlphaFromImage(TBitmap32& image, const TBitmap32& other) {
  int32_t w = std::min(image.Width(), other.Width()), h = std::min(image.Height(), other.Height());
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      uint32_t& p = image.At(x, y);
      // Alpha 200 with a grey of 128 gives 200 x 384 / 765 = 100.
      uint32_t alpha = AlphaOf(p) * Brightness(other.At(x, y)) / 765;
      p = (p & 0x00FFFFFFu) | alpha << 24;
    }
  }
}

}  // namespace vorlan
