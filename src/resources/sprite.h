#pragma once
// Sprites: equally sized sub-images with a common origin, a bounding box and
// collision masks; their record in game data, sprite files, and the pixel
// hit tests that collisions are made of.
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/bitmap32.h"
#include "resources/sprite_mask.h"

namespace vorlan {

class CStream;

// Where an instance stands, as the hit tests see it.
struct TInstanceTransform {
  double X = 0;  // rounded to the nearest pixel, ties to even
  double Y = 0;
  TBox Box;      // the instance's bounding box in room pixels
  double XScale = 1;
  double YScale = 1;
  double Angle = 0;  // degrees, counter-clockwise
};

class CSprite {
 public:
  std::vector<TBitmap32> Images;
  int32_t XOrigin = 0;
  int32_t YOrigin = 0;
  int32_t BBoxLeft = 0;
  int32_t BBoxTop = 0;
  int32_t BBoxRight = 0;
  int32_t BBoxBottom = 0;
  // One per image when SeparateMasks, else one shared; none without images.
  std::vector<TMask> Masks;
  bool SeparateMasks = false;
  // One texture id per image, -1 while the graphics subsystem has made none.
  std::vector<int32_t> Textures;

  int32_t ImageCount() const { return static_cast<int32_t>(Images.size()); }
  // Those of the first image; 1 x 1 without images.
  int32_t Width() const;
  int32_t Height() const;
  // Any sub-image number reduced into 0 .. ImageCount - 1 (negative ones
  // wrap); 0 without images.
  int32_t SubImage(int64_t index) const;
  // The mask sub-image `index` collides with; null when there is none.
  const TMask* MaskFor(int64_t index) const;
  TBox BBox() const { return {BBoxLeft, BBoxTop, BBoxRight, BBoxBottom}; }

  // Rebuilds the masks and the bounding box from the images.
  void CreateMasks(bool separate, const MaskParams& params);
  // The bounding box from the masks.
  void ComputeSpriteBox();
  // Deep copy of images, origin, box, separate flag and masks. The texture
  // ids are left alone: the graphics subsystem releases and remakes them.
  void Assign(const CSprite& other);

  // Hit tests against the mask of a sub-image placed by `t`. A sprite without
  // images never hits; neither does a mask pixel outside the mask.
  bool HitPoint(const TInstanceTransform& t, int64_t subimage, int32_t x, int32_t y) const;
  bool HitRectangle(const TInstanceTransform& t, int64_t subimage, int32_t left, int32_t top, int32_t right,
                    int32_t bottom) const;
  // A rectangle without width or height has no ellipse inside: it is
  // tested as the rectangle (the line it is).
  bool HitEllipse(const TInstanceTransform& t, int64_t subimage, int32_t left, int32_t top, int32_t right,
                  int32_t bottom) const;
  bool HitLine(const TInstanceTransform& t, int64_t subimage, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
  bool HitSprite(const TInstanceTransform& t, int64_t subimage, const CSprite& other,
                 const TInstanceTransform& other_t, int64_t other_subimage) const;

  // Equal content; textures are not compared.
  bool SameContent(const CSprite& other) const;
};

// The sprite record of game data (version 800). Every count and size is
// checked before anything is allocated; false (sprite unchanged) on any
// fault, a wrong version of the record or of one of its images and masks
// included. Never throws.
bool ReadSprite(CStream& stream, CSprite& sprite);
void WriteSprite(CStream& stream, const CSprite& sprite);

// What a sprite file holds besides the sprite: how to build its masks.
struct SpriteFileMasks {
  bool Separate = false;
  MaskParams Params;
};

// A sprite file: magic, then a compressed block with version 800, origin,
// images and mask parameters. The images get the colours of their
// transparent pixels filled from their neighbours and the masks are built.
// On any fault the sprite is left exactly as it was and the result is false.
bool LoadSpriteFile(const std::string& path, CSprite& sprite);
bool ReadSpriteFile(CStream& file, CSprite& sprite);
void WriteSpriteFile(CStream& file, const CSprite& sprite, const SpriteFileMasks& masks);

}  // namespace vorlan
