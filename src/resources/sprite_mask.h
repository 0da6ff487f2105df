#pragma once
// Collision masks: which pixels of a sprite image are solid, how a mask is
// built from an image, and its record in game data and sprite files.
#include <cstdint>
#include <vector>

#include "graphics/bitmap32.h"

namespace vorlan {

class CStream;

// A rectangle of pixels, all four sides inclusive. Left > Right (or
// Top > Bottom) is an empty box.
struct TBox {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  bool operator==(const TBox&) const = default;
};

// How the bounding box of a mask is found.
enum : int32_t { kBoxAutomatic = 0, kBoxFull = 1, kBoxManual = 2 };
// Which pixels of the box are solid.
enum : int32_t { kShapePrecise = 0, kShapeRectangle = 1, kShapeEllipse = 2, kShapeDiamond = 3 };

struct MaskParams {
  int32_t BoxKind = kBoxAutomatic;  // other values count as automatic
  int32_t Shape = kShapePrecise;    // other values count as precise
  int32_t Tolerance = 0;            // solid where alpha > tolerance
  TBox ManualBox;                   // used by kBoxManual, clamped to the image
  bool operator==(const MaskParams&) const = default;
};

class TMask {
 public:
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;

  // Width x Height cleared bits; the box is left as it is.
  void Resize(int32_t width, int32_t height);
  // False outside the mask, so callers may ask about any pixel.
  bool Solid(int64_t x, int64_t y) const {
    return x >= 0 && y >= 0 && x < Width && y < Height && bits_[static_cast<size_t>(y) * Width + x] != 0;
  }
  void Set(int32_t x, int32_t y, bool solid) { bits_[static_cast<size_t>(y) * Width + x] = solid ? 1 : 0; }
  TBox Box() const { return {Left, Top, Right, Bottom}; }
  void SetBox(const TBox& box);

  // Version 800, Width, Height, Left, Right, Bottom, Top, then a 4-byte
  // boolean per pixel, rows from the top. False on another version, a
  // negative size or bits that the stream does not hold; never throws.
  bool ReadFrom(CStream& stream);
  void WriteTo(CStream& stream) const;

  bool operator==(const TMask&) const = default;

 private:
  std::vector<uint8_t> bits_;  // row by row, one byte a pixel
};

// The mask of one image. An empty image gives the 0 x 0 mask with box
// (0, 0, 0, 0).
TMask BuildMask(const TBitmap32& image, const MaskParams& params);

// Folds the mask of a further image into a shared mask: the box becomes the
// union, and the bits follow the shape (or-ed for precise masks, the shape
// of the union box otherwise), within the shared mask's own area.
void MergeMask(TMask& shared, const TMask& other, int32_t shape);

// The smallest box holding every pixel whose alpha exceeds the tolerance;
// (w - 1, h - 1, 0, 0) when there is none.
TBox OpaqueBounds(const TBitmap32& image, int32_t tolerance);

}  // namespace vorlan
