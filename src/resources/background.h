#pragma once
// Backgrounds: one picture, for room background layers and as the source of
// tiles; its record, background files, and the pictures made at run time
// (solid colours and gradients).
#include <cstdint>
#include <string>

#include "graphics/bitmap32.h"

namespace vorlan {

class CStream;

// Mixes two colour values (red in the low byte) channel by channel:
// round((1 - f) x c1 + f x c2), ties to even.
int32_t MergeColor(int32_t c1, int32_t c2, double f);
// A colour value as an opaque image pixel (A R G B).
uint32_t OpaquePixel(int32_t color);

class CBackground {
 public:
  TBitmap32 Image;
  int32_t Texture = -1;  // -1 while the graphics subsystem has made none

  int32_t Width() const { return Image.Width(); }
  int32_t Height() const { return Image.Height(); }

  // Reads a picture file (PNG or BMP). With `remove_background` the colour
  // of the bottom-left pixel becomes transparent and transparent pixels take
  // their neighbours' colours; with `smooth` the edges of transparent areas
  // are softened. False, leaving the image as it was, when the file cannot
  // be read.
  bool LoadImageFile(const std::string& path, bool remove_background, bool smooth);
  // w x h of one opaque colour; sizes below 1 count as 1. False (image
  // unchanged) above the largest picture the player makes.
  bool SolidColor(int32_t w, int32_t h, int32_t color);
  // w x h filled with c1, then shaded towards c2 by the kind: 0 horizontal,
  // 1 vertical, 2 rectangles and 3 ellipses from the border inwards, 4 and 5
  // mirrored about the vertical and the horizontal middle, 6 and 7 the two
  // diagonals, 8 to 11 quarter circles about the top-left, top-right,
  // bottom-left and bottom-right corners. Other kinds leave c1. Opaque.
  bool Gradient(int32_t w, int32_t h, int32_t c1, int32_t c2, int32_t kind);
  // The image's alpha from the other's brightness.
  void AlphaFromBackground(const CBackground& other);
  // Copies the image. Operations that replace the image leave `Texture`
  // alone: the graphics subsystem releases and remakes it.
  void Assign(const CBackground& other);
};

// The background record of game data: version 710 and one image record.
// False (background unchanged) on any fault; never throws.
bool ReadBackground(CStream& stream, CBackground& background);
void WriteBackground(CStream& stream, const CBackground& background);

// The tile settings a background file carries; the player does not use them.
struct BackgroundFileTiles {
  bool UseAsTileSet = false;
  int32_t TileWidth = 16;
  int32_t TileHeight = 16;
  int32_t HOffset = 0;
  int32_t VOffset = 0;
  int32_t HSeparation = 0;
  int32_t VSeparation = 0;
};

// A background file: magic, then a compressed block with version 710, the
// tile settings and one image record. Transparent pixels take their
// neighbours' colours. On any fault the background is left exactly as it
// was and the result is false.
bool LoadBackgroundFile(const std::string& path, CBackground& background);
bool ReadBackgroundFile(CStream& file, CBackground& background);
void WriteBackgroundFile(CStream& file, const CBackground& background, const BackgroundFileTiles& tiles = {});

}  // namespace vorlan
