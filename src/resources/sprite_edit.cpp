/*
 * Makes sprites from pictures and reshapes sprites already in memory. Loading clears the sprite,
 * then sets images and origin and builds masks; adding images stretches them to the sprite's size
 * and rebuilds the masks, which do not follow the images by themselves. The texture ids are not
 * changed by any of this, so afterwards their number may differ from the number of images.
 */
#include "resources/sprite_edit.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "base/numbers.h"
#include "graphics/transparency.h"
#include "resources/image_files.h"

namespace vorlan {

void StretchImage(TBitmap32& image, int32_t w, int32_t h, int32_t quality) {
  // A size below 1 or equal to the present one leaves the image as it is, and so does a size above
  // the pixel limit below.
  if (w < 1 || h < 1 || (w == image.Width() && h == image.Height())) return;
  // Widened to 64 bits first, as 65536 * 65536 does not fit in 32.
  if (int64_t{w} * h > kMaxBitmapPixels) return;
  TBitmap32 out(w, h);
  const int32_t ow = image.Width(), oh = image.Height();
  // An image without pixels has nothing to sample, so it just becomes a new bitmap of the wanted
  // size.
  if (ow < 1 || oh < 1) {
    image = std::move(out);
    return;
  }
  const double fx = double(w) / ow, fy = double(h) / oh;
  // Each new pixel averages d x d samples; quality 1 or less takes the one nearest its top left
  // corner.
  const int32_t d = std::max(quality, 1);
  const double samples = double(d) * d;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      double sum[4] = {0, 0, 0, 0};
      for (int32_t i = 0; i < d; ++i) {
        // Maps back to the source: stretching 4 columns to 8 makes fx 2, so column 5 reads 5 / 2 =
        // 2.5, column 2. The clamp keeps rounding from stepping past the edge.
        const int32_t sx = std::clamp(static_cast<int32_t>(std::floor((x + double(i) / d) / fx)), 0, ow - 1);
        for (int32_t j = 0; j < d; ++j) {
          const int32_t sy = std::clamp(static_cast<int32_t>(std::floor((y + double(j) / d) / fy)), 0, oh - 1);
          const uint32_t p = image.At(sx, sy);
          // A fully transparent sample adds nothing yet still counts in `samples`: with two of
          // four opaque, alpha is 510 / 4 = 127.5 before rounding.
          if ((p >> 24) == 0) continue;
          for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
        }
      }
      uint32_t p = 0;
      for (int c = 0; c < 4; ++c) p |= uint32_t(std::clamp(RoundToInt(sum[c] / samples), 0, 255)) << (8 * c);
      out.At(x, y) = p;
    }
  }
  image = std::move(out);
}

void DefaultMasks(CSprite& sprite, bool separate) { sprite.CreateMasks(separate, MaskParams{}); }

namespace {

// Clears everything but the texture ids, which graphics releases itself.
void ClearSprite(CSprite& sprite) {
  std::vector<int32_t> textures = std::move(sprite.Textures);
  sprite = CSprite();
  sprite.Textures = std::move(textures);
}

TBitmap32 FromPicture(const std::optional<TBitmap32>& picture) { return picture ? *picture : TBitmap32(); }

}  // namespace

// All frames are loaded and cut before the sprite is touched, so a failed load leaves it as it
// was. `count` is used only for a picture that is not animated.
bool LoadSpriteImage(CSprite& sprite, const std::string& path, bool animated, int32_t count,
                     bool remove_background, bool smooth, int32_t xorigin, int32_t yorigin,
                     std::string* error) {
  std::vector<TBitmap32> frames;
  if (animated) {
    if (!LoadGifFrames(path, frames)) return false;
  } else {
    TBitmap32 picture;
    if (!LoadPictureFile(path, picture)) return false;
    const int32_t n = std::max(count, 1);
    // Every image costs its own bookkeeping, mask and texture even when it
    // is empty: a count the picture cannot fill would only eat memory.
    if (n > 1 && (n > picture.Width() || n > kMaxStripImages)) {
      if (error != nullptr)
        *error = "Cannot split a picture " + std::to_string(picture.Width()) + " pixels wide into " +
                 std::to_string(n) + " images.";
      return false;
    }
    // Whole division drops the columns left over: 100 pixels in 3 images gives 33 each, and the
    // last column is not used.
    const int32_t fw = picture.Width() / n, fh = picture.Height();
    for (int32_t i = 0; i < n; ++i) {
      TBitmap32 frame(fw, fh);
      for (int32_t y = 0; y < fh && fw > 0; ++y)
        std::copy_n(picture.Row(y) + size_t(i) * fw, fw, frame.Row(y));
      frames.push_back(std::move(frame));
    }
  }
  for (TBitmap32& frame : frames) PrepareTransparency(frame, remove_background, smooth);
  ClearSprite(sprite);
  sprite.Images = std::move(frames);
  sprite.XOrigin = xorigin;
  sprite.YOrigin = yorigin;
  DefaultMasks(sprite, false);
  return true;
}

void SpriteFromBitmap(CSprite& sprite, const std::optional<TBitmap32>& picture, bool remove_background,
                      bool smooth, int32_t xorigin, int32_t yorigin) {
  ClearSprite(sprite);
  TBitmap32 image = FromPicture(picture);
  PrepareTransparency(image, remove_background, smooth);
  sprite.Images.push_back(std::move(image));
  sprite.XOrigin = xorigin;
  sprite.YOrigin = yorigin;
  DefaultMasks(sprite, false);
}

void AppendBitmap(CSprite& sprite, const std::optional<TBitmap32>& picture, bool remove_background, bool smooth) {
  TBitmap32 image;
  if (picture) {
    image = *picture;
    PrepareTransparency(image, remove_background, smooth);
  } else {
    // Nothing to stretch: a transparent image of the sprite's size.
    image.SetSize(sprite.Width(), sprite.Height());
  }
  sprite.Images.push_back(std::move(image));
  // Runs after the push on purpose: for a sprite that had no images, Width and Height are now
  // those of the new image, which therefore keeps its size.
  StretchImage(sprite.Images.back(), sprite.Width(), sprite.Height(), 1);
  DefaultMasks(sprite, sprite.SeparateMasks);
}

void MergeSprite(CSprite& sprite, const CSprite& other) {
  const int32_t w = sprite.Width(), h = sprite.Height();
  // Copied first: the other may be this sprite.
  std::vector<TBitmap32> added = other.Images;
  for (TBitmap32& image : added) {
    StretchImage(image, w, h, 1);
    sprite.Images.push_back(std::move(image));
  }
  DefaultMasks(sprite, sprite.SeparateMasks);
}

void AlphaFromSprite(CSprite& sprite, const CSprite& other) {
  if (other.Images.empty()) return;
  // Copied because `other` may be this sprite, whose images change during the loop. Sources repeat
  // when there are fewer of them: five images with two sources use 0, 1, 0, 1, 0.
  const std::vector<TBitmap32> sources = other.Images;
  for (size_t i = 0; i < sprite.Images.size(); ++i) AlphaFromImage(sprite.Images[i], sources[i % sources.size()]);
}

TBitmap32 SpriteStrip(const CSprite& sprite) {
  if (sprite.Images.empty()) return TBitmap32();
  const int32_t w = sprite.Images[0].Width(), h = sprite.Images[0].Height();
  const int64_t total = int64_t{w} * sprite.ImageCount();
  // Testing the total width first keeps total * h within 64 bits.
  if (w < 1 || h < 1 || total > INT32_MAX || total * h > kMaxBitmapPixels) return TBitmap32();
  TBitmap32 strip(static_cast<int32_t>(total), h);
  for (int32_t i = 0; i < sprite.ImageCount(); ++i) {
    const TBitmap32& image = sprite.Images[size_t(i)];
    // An image larger than the first is cropped to its cell. Cells start at i * w, so with
    // 32-pixel images the third begins at column 64.
    const int32_t cw = std::min(image.Width(), w), ch = std::min(image.Height(), h);
    for (int32_t y = 0; y < ch; ++y) std::copy_n(image.Row(y), cw, strip.Row(y) + size_t(i) * w);
  }
  return strip;
}

}  // namespace vorlan
