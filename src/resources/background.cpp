/*
 * Makes, loads and stores the single picture a background holds. Each operation that can fail
 * builds its result in a local bitmap or background and moves it into place as the last step, so a
 * failure leaves the old picture intact. Colour values have red in the low byte while pixels have
 * it in the third, and OpaquePixel converts between them. Replacing a picture does not refresh its
 * texture, which is left to the caller.
 */
#include "resources/background.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "base/numbers.h"
#include "gamedata/bitmap_block.h"
#include "gamedata/stream.h"
#include "graphics/png_io.h"
#include "graphics/transparency.h"

namespace vorlan {

namespace {

constexpr int32_t kBackgroundVersion = 710;
constexpr int32_t kBackgroundFileMagic = 1234321;

// PNG or BMP, told apart by their signatures. Pictures without any alpha
// come out opaque.
bool LoadPicture(const std::string& path, TBitmap32& out) {
  CStream file;
  if (!file.LoadFromFile(path)) return false;
  TBitmap32 image;
  static const uint8_t kPng[] = {137, 80, 78, 71};
  // The size is tested first so that the comparison cannot read past a short file. Data without
  // the PNG signature goes to the BMP decoder, whose result decides whether it is a picture.
  bool ok = file.Size() >= 4 && std::memcmp(file.Data(), kPng, 4) == 0 ? DecodePng(file.Data(), file.Size(), image)
                                                                       : DecodeBmp(file.Data(), file.Size(), image);
  if (!ok) return false;
  image.OpaqueIfNoAlpha();
  out = std::move(image);
  return true;
}

// Widened to 64 bits before multiplying: 65536 x 65536 would not fit in 32 bits.
bool SizeAllowed(int32_t w, int32_t h) { return int64_t{w} * h <= kMaxBitmapPixels; }

}  // namespace

int32_t MergeColor(int32_t c1, int32_t c2, double f) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    double a = (uint32_t(c1) >> shift) & 0xFF, b = (uint32_t(c2) >> shift) & 0xFF;
    // For channels 100 and 200 and f = 0.25 this gives 75 + 50 = 125. The clamp keeps a factor
    // outside 0..1 from spilling into the neighbouring channels.
    int32_t channel = std::clamp(RoundToInt((1 - f) * a + f * b), 0, 255);
    out |= uint32_t(channel) << shift;
  }
  return static_cast<int32_t>(out);
}

uint32_t OpaquePixel(int32_t color) {
  uint32_t c = uint32_t(color);
  // Swaps the red and blue bytes and ignores the top byte of the colour: 0x0000FF, pure red,
  // becomes 0xFFFF0000.
  return 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

bool CBackground::LoadImageFile(const std::string& path, bool remove_background, bool smooth) {
  TBitmap32 image;
  if (!LoadPicture(path, image)) return false;
  PrepareTransparency(image, remove_background, smooth);
  Image = std::move(image);
  return true;
}

bool CBackground::SolidColor(int32_t w, int32_t h, int32_t color) {
  w = std::max(w, 1);
  h = std::max(h, 1);
  // Tested after raising the sizes to 1 and before allocating, so the product is positive and
  // bounded.
  if (!SizeAllowed(w, h)) return false;
  TBitmap32 image(w, h);
  std::fill_n(image.Pixels(), size_t(w) * size_t(h), OpaquePixel(color));
  Image = std::move(image);
  return true;
}

bool CBackground::Gradient(int32_t w, int32_t h, int32_t c1, int32_t c2, int32_t kind) {
  w = std::max(w, 1);
  h = std::max(h, 1);
  if (!SizeAllowed(w, h)) return false;
  TBitmap32 image(w, h);
  // The factor towards c2 of every pixel; a negative factor keeps c1.
  auto shade = [&](auto factor) {
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        double f = factor(x, y);
        // A negative factor must be caught here, as MergeColor would extrapolate away from c2
        // instead of keeping c1.
        image.At(x, y) = OpaquePixel(f < 0 ? c1 : MergeColor(c1, c2, f));
      }
  };
  const int32_t l = std::min(w, h) / 2;
  const double m = std::min(w, h);
  // The step i of the rectangles and ellipses drawn from the border inwards
  // (i = 0 .. l); with l = 0 there is only the first, in c1.
  auto step = [&](int32_t i) { return l == 0 ? 0.0 : double(i) / l; };
  switch (kind) {
    case 0:
      // Dividing by w, not w - 1, means c2 itself is not reached: a width of 4 gives 0, 0.25, 0.5
      // and 0.75.
      shade([&](int32_t x, int32_t) { return double(x) / w; });
      break;
    case 1:
      shade([&](int32_t, int32_t y) { return double(y) / h; });
      break;
    case 2:
      // The rectangle (i, i) - (w - i, h - i), right and bottom exclusive:
      // a pixel takes the innermost one that holds it.
      shade([&](int32_t x, int32_t y) {
        // The distance to the nearest edge is the rectangle's number. In a 6 x 6 picture l is 3,
        // so pixel (2, 2) gets step 2 and the factor 2/3.
        int32_t i = std::min({x, y, w - 1 - x, h - 1 - y, l});
        return step(i);
      });
      break;
    case 3:
      // Ellipses inside the same rectangles, tested at pixel centres.
      shade([&](int32_t x, int32_t y) {
        double px = x + 0.5, py = y + 0.5;
        // Searched from the innermost ellipse outwards, so the first hit is the smallest. Pixels
        // outside even the largest one, near the corners, return -1 and stay c1.
        for (int32_t i = l; i >= 0; --i) {
          double rx = (w - 2.0 * i) / 2, ry = (h - 2.0 * i) / 2;
          // With an even size the innermost ellipse can shrink to radius 0, which would divide by
          // zero below.
          if (rx <= 0 || ry <= 0) continue;
          double dx = (px - w / 2.0) / rx, dy = (py - h / 2.0) / ry;
          if (dx * dx + dy * dy <= 1) return step(i);
        }
        return -1.0;
      });
      break;
    case 4:
      // A width of 5 gives 0, 0.5, 1, 0.5, 0; a width of 4 peaks at 0.5. The max guards against
      // dividing by zero at width 1.
      shade([&](int32_t x, int32_t) { return double(std::min(x, w - 1 - x)) / std::max(w / 2, 1); });
      break;
    case 5:
      shade([&](int32_t, int32_t y) { return double(std::min(y, h - 1 - y)) / std::max(h / 2, 1); });
      break;
    case 6:
      shade([&](int32_t x, int32_t y) { return double(x + y) / (double(w) + h); });
      break;
    case 7:
      // Runs from c1 at the bottom-left corner towards c2 at the top-right; kind 6 starts at the
      // top-left.
      shade([&](int32_t x, int32_t y) { return double(x + (h - 1 - y)) / (double(w) + h); });
      break;
    case 8:
    case 9:
    case 10:
    case 11:
      // Circles about the corner, the largest (radius min(w, h)) first, so a
      // pixel takes the smallest radius that reaches it.
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
          // The distance is measured from the chosen corner by mirroring x, y or both.
          double cx = (kind == 9 || kind == 11) ? w - 1 - x : x;
          double cy = (kind == 10 || kind == 11) ? h - 1 - y : y;
          double n = std::max(1.0, std::ceil(std::sqrt(cx * cx + cy * cy)));
          // The colours are swapped here, so c2 lies at the corner. With m = 10, the pixel 3
          // across and 4 down has n = 5 and is an even mix; from n = 10 on it is c1.
          image.At(x, y) = OpaquePixel(n > m ? c1 : MergeColor(c2, c1, n / m));
        }
      break;
    default:
      shade([](int32_t, int32_t) { return -1.0; });
      break;
  }
  Image = std::move(image);
  return true;
}

void CBackground::AlphaFromBackground(const CBackground& other) { AlphaFromImage(Image, other.Image); }

void CBackground::Assign(const CBackground& other) {
  if (&other == this) return;
  Image = other.Image;
}

bool ReadBackground(CStream& s, CBackground& background) {
  try {
    if (s.ReadInteger() != kBackgroundVersion) return false;
    CBackground read;
    if (!read.Image.ReadFrom(s)) return false;
    // Replaces the whole object, so Texture returns to -1 here, whereas ReadBackgroundFile
    // replaces only the image.
    background = std::move(read);
    return true;
  } catch (const StreamReadError&) {
    return false;
  }
}

void WriteBackground(CStream& s, const CBackground& background) {
  s.WriteInteger(kBackgroundVersion);
  background.Image.WriteTo(s);
}

bool ReadBackgroundFile(CStream& file, CBackground& background) {
  try {
    if (file.ReadInteger() != kBackgroundFileMagic) return false;
    std::unique_ptr<CStream> body = file.ReadCompressedBlock();
    CStream& s = *body;
    if (s.ReadInteger() != kBackgroundVersion) return false;
    s.ReadBoolean();
    // Steps over the tile settings; the boolean and six integers must match what
    // WriteBackgroundFile puts there, or the image would be read from the wrong place.
    for (int i = 0; i < 6; ++i) s.ReadInteger();
    TBitmap32 image;
    if (!image.ReadFrom(s)) return false;
    BleedTransparentColors(image);
    background.Image = std::move(image);
    return true;
  } catch (const StreamReadError&) {
    return false;
  } catch (const DecompressError&) {
    return false;
  } catch (const std::bad_alloc&) {
    // A damaged size can ask for more memory than there is, which counts as an unreadable file.
    return false;
  }
}

bool LoadBackgroundFile(const std::string& path, CBackground& background) {
  CStream file;
  if (!file.LoadFromFile(path)) return false;
  return ReadBackgroundFile(file, background);
}

void WriteBackgroundFile(CStream& file, const CBackground& background, const BackgroundFileTiles& tiles) {
  file.WriteInteger(kBackgroundFileMagic);
  CStream s;
  s.WriteInteger(kBackgroundVersion);
  s.WriteBoolean(tiles.UseAsTileSet);
  for (int32_t v : {tiles.TileWidth, tiles.TileHeight, tiles.HOffset, tiles.VOffset, tiles.HSeparation,
                    tiles.VSeparation})
    s.WriteInteger(v);
  background.Image.WriteTo(s);
  // Only the magic stands outside the compressed block; the version is inside it.
  file.WriteCompressedBlock(s);
}

}  // namespace vorlan
