/*
 * Keeps a sprite's images, masks and bounding box in step and moves sprites in and out of two
 * formats. The game data record stores finished masks, while a sprite file stores the parameters
 * from which CreateMasks builds them. Both readers fill a local sprite and move it into the
 * caller's only after everything has been read, and turn read, decompression and memory errors
 * into false. The box is taken from the masks, so these must be in place before ComputeSpriteBox
 * runs.
 */
#include "resources/sprite.h"

#include <algorithm>
#include <new>

#include "gamedata/stream.h"
#include "graphics/transparency.h"

namespace vorlan {

namespace {

constexpr int32_t kSpriteVersion = 800;
constexpr int32_t kSpriteFileMagic = 1234321;
// The smallest image record (version, width, height) and mask record
// (version and six integers): a count above what the rest of the record could
// hold at these sizes is refused before anything is allocated.
constexpr size_t kMinImageRecord = 12;
constexpr size_t kMinMaskRecord = 28;

bool ReadImages(CStream& s, std::vector<TBitmap32>& images) {
  int32_t n = s.ReadInteger();
  // Dividing the bytes left, rather than multiplying the count, cannot overflow: with 100 bytes
  // left, 100 / 12 allows at most 8 images.
  if (n < 0 || static_cast<size_t>(n) > s.Remaining() / kMinImageRecord) return false;
  images.assign(static_cast<size_t>(n), TBitmap32());
  for (TBitmap32& image : images)
    if (!image.ReadFrom(s)) return false;
  return true;
}

}  // namespace

int32_t CSprite::Width() const { return Images.empty() ? 1 : Images[0].Width(); }
int32_t CSprite::Height() const { return Images.empty() ? 1 : Images[0].Height(); }

int32_t CSprite::SubImage(int64_t index) const {
  int64_t n = ImageCount();
  if (n == 0) return 0;
  // The remainder takes the sign of the index, so with 4 images -1 gives -1 and becomes 3 below.
  int64_t i = index % n;
  return static_cast<int32_t>(i < 0 ? i + n : i);
}

const TMask* CSprite::MaskFor(int64_t index) const {
  if (Images.empty()) return nullptr;
  // A shared mask sits at place 0 whatever the sub-image. The size test below covers a sprite that
  // has images but no masks yet.
  size_t i = SeparateMasks ? static_cast<size_t>(SubImage(index)) : 0;
  return i < Masks.size() ? &Masks[i] : nullptr;
}

void CSprite::ComputeSpriteBox() {
  TBox box;
  if (Images.empty() || Masks.empty()) {
    box = {0, 0, 0, 0};
  } else if (SeparateMasks) {
    // Starts inside out, at 31, 31, 0, 0 for a 32 x 32 sprite, so each mask can only push the
    // edges outward.
    box = {Width() - 1, Height() - 1, 0, 0};
    for (const TMask& m : Masks) {
      box.Left = std::min(box.Left, m.Left);
      box.Top = std::min(box.Top, m.Top);
      box.Right = std::max(box.Right, m.Right);
      box.Bottom = std::max(box.Bottom, m.Bottom);
    }
  } else {
    box = Masks[0].Box();
  }
  BBoxLeft = box.Left;
  BBoxTop = box.Top;
  BBoxRight = box.Right;
  BBoxBottom = box.Bottom;
}

void CSprite::CreateMasks(bool separate, const MaskParams& params) {
  Masks.clear();
  SeparateMasks = separate;
  if (Images.empty()) {
    ComputeSpriteBox();
    return;
  }
  if (separate) {
    for (const TBitmap32& image : Images) Masks.push_back(BuildMask(image, params));
  } else {
    Masks.push_back(BuildMask(Images[0], params));
    // The masks of the other images are merged into the first, so every sub-image collides with
    // the same shape.
    for (size_t g = 1; g < Images.size(); ++g) MergeMask(Masks[0], BuildMask(Images[g], params), params.Shape);
  }
  ComputeSpriteBox();
}

void CSprite::Assign(const CSprite& other) {
  // Assigning a sprite to itself has nothing to copy.
  if (&other == this) return;
  Images = other.Images;
  XOrigin = other.XOrigin;
  YOrigin = other.YOrigin;
  BBoxLeft = other.BBoxLeft;
  BBoxTop = other.BBoxTop;
  BBoxRight = other.BBoxRight;
  BBoxBottom = other.BBoxBottom;
  SeparateMasks = other.SeparateMasks;
  Masks = other.Masks;
}

bool CSprite::SameContent(const CSprite& o) const {
  return Images == o.Images && XOrigin == o.XOrigin && YOrigin == o.YOrigin && BBox() == o.BBox() &&
         Masks == o.Masks && SeparateMasks == o.SeparateMasks;
}

bool ReadSprite(CStream& s, CSprite& sprite) {
  try {
    if (s.ReadInteger() != kSpriteVersion) return false;
    CSprite read;
    read.XOrigin = s.ReadInteger();
    read.YOrigin = s.ReadInteger();
    if (!ReadImages(s, read.Images)) return false;
    read.SeparateMasks = s.ReadBoolean();
    if (!read.Images.empty()) {
      // The record holds no mask count; it follows from the images and the flag. Five images mean
      // five masks when separate, else one, and without images no mask follows at all.
      size_t n = read.SeparateMasks ? read.Images.size() : 1;
      if (n > s.Remaining() / kMinMaskRecord) return false;
      read.Masks.resize(n);
      for (TMask& mask : read.Masks)
        if (!mask.ReadFrom(s)) return false;
    }
    // The box is not part of the record, so it is worked out again from the masks just read.
    read.ComputeSpriteBox();
    // One -1 per image marks the textures as not made. The ids `sprite` held are replaced along
    // with the rest, unlike in ReadSpriteFile.
    read.Textures.assign(read.Images.size(), -1);
    sprite = std::move(read);
    return true;
  } catch (const StreamReadError&) {
    return false;
  } catch (const DecompressError&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The order of fields must stay the one ReadSprite expects, since nothing in the record names
// them.
void WriteSprite(CStream& s, const CSprite& sprite) {
  s.WriteInteger(kSpriteVersion);
  s.WriteInteger(sprite.XOrigin);
  s.WriteInteger(sprite.YOrigin);
  s.WriteInteger(sprite.ImageCount());
  for (const TBitmap32& image : sprite.Images) image.WriteTo(s);
  s.WriteBoolean(sprite.SeparateMasks);
  if (sprite.Images.empty()) return;
  // A sprite always holds as many masks as its record announces; one built
  // in memory without masks gets empty ones.
  size_t n = sprite.SeparateMasks ? sprite.Images.size() : 1;
  for (size_t i = 0; i < n; ++i) (i < sprite.Masks.size() ? sprite.Masks[i] : TMask()).WriteTo(s);
}

bool ReadSpriteFile(CStream& file, CSprite& sprite) {
  try {
    if (file.ReadInteger() != kSpriteFileMagic) return false;
    std::unique_ptr<CStream> body = file.ReadCompressedBlock();
    CStream& s = *body;
    if (s.ReadInteger() != kSpriteVersion) return false;
    CSprite read;
    read.XOrigin = s.ReadInteger();
    read.YOrigin = s.ReadInteger();
    if (!ReadImages(s, read.Images)) return false;
    for (TBitmap32& image : read.Images) BleedTransparentColors(image);
    MaskParams params;
    params.Shape = s.ReadInteger();
    params.Tolerance = s.ReadInteger();
    bool separate = s.ReadBoolean();
    params.BoxKind = s.ReadInteger();
    // The box is stored as left, right, bottom, top, which is not the order of TBox;
    // WriteSpriteFile must keep to the same sequence.
    params.ManualBox.Left = s.ReadInteger();
    params.ManualBox.Right = s.ReadInteger();
    params.ManualBox.Bottom = s.ReadInteger();
    params.ManualBox.Top = s.ReadInteger();
    // This can still run out of memory, so it comes before the texture ids are taken out of
    // `sprite`; a failure up to here leaves the caller's sprite whole.
    read.CreateMasks(separate, params);
    // The texture ids stay with the sprite: whoever replaces the pictures
    // releases and remakes them.
    read.Textures = std::move(sprite.Textures);
    sprite = std::move(read);
    return true;
  } catch (const StreamReadError&) {
    return false;
  } catch (const DecompressError&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool LoadSpriteFile(const std::string& path, CSprite& sprite) {
  CStream file;
  if (!file.LoadFromFile(path)) return false;
  return ReadSpriteFile(file, sprite);
}

// The mask parameters come from the caller because a sprite keeps only the masks built from them.
// The body is gathered in a stream of its own so that it can be compressed as one block behind the
// plain magic number.
void WriteSpriteFile(CStream& file, const CSprite& sprite, const SpriteFileMasks& masks) {
  file.WriteInteger(kSpriteFileMagic);
  CStream s;
  s.WriteInteger(kSpriteVersion);
  s.WriteInteger(sprite.XOrigin);
  s.WriteInteger(sprite.YOrigin);
  s.WriteInteger(sprite.ImageCount());
  for (const TBitmap32& image : sprite.Images) image.WriteTo(s);
  s.WriteInteger(masks.Params.Shape);
  s.WriteInteger(masks.Params.Tolerance);
  s.WriteBoolean(masks.Separate);
  s.WriteInteger(masks.Params.BoxKind);
  s.WriteInteger(masks.Params.ManualBox.Left);
  s.WriteInteger(masks.Params.ManualBox.Right);
  s.WriteInteger(masks.Params.ManualBox.Bottom);
  s.WriteInteger(masks.Params.ManualBox.Top);
  file.WriteCompressedBlock(s);
}

}  // namespace vorlan
