#pragma once
// Changing sprites while a game runs: loading picture files as strips or
// animations, building sprites from grabbed pictures, appending, merging,
// taking alpha from another sprite and saving images. Textures are not
// touched here: callers tell graphics afterwards.
#include <cstdint>
#include <optional>
#include <string>

#include "graphics/bitmap32.h"
#include "resources/sprite.h"

namespace vorlan {

// Resamples to w x h: each new pixel averages quality x quality samples
// (at least one), samples with alpha 0 counting as zero in every channel.
// Nothing when w or h is below 1 or the size is unchanged.
void StretchImage(TBitmap32& image, int32_t w, int32_t h, int32_t quality);

// The masks a run-time change builds: automatic box, precise, tolerance 0.
void DefaultMasks(CSprite& sprite, bool separate);

// A picture file (host path) as `count` frames of a strip, or each frame of
// an animated GIF when `animated`; each frame gets the transparency
// preparation, then the origin and default shared masks. False when the
// file is missing or cannot be read; the sprite is then left as it was
// (its textures are always left alone). A strip cannot give more images
// than it has pixel columns, nor more than kMaxStripImages: such a count
// fails with a message in `error` (when given).
inline constexpr int32_t kMaxStripImages = 65536;
bool LoadSpriteImage(CSprite& sprite, const std::string& path, bool animated, int32_t count,
                     bool remove_background, bool smooth, int32_t xorigin, int32_t yorigin,
                     std::string* error = nullptr);

// One image from a grabbed picture (none gives an empty image), with the
// origin and default shared masks.
void SpriteFromBitmap(CSprite& sprite, const std::optional<TBitmap32>& picture, bool remove_background,
                      bool smooth, int32_t xorigin, int32_t yorigin);
// Appends a grabbed picture stretched to the sprite's size (the first image
// of an empty sprite keeps its own). Nothing grabbed appends a transparent
// image of the sprite's size.
void AppendBitmap(CSprite& sprite, const std::optional<TBitmap32>& picture, bool remove_background, bool smooth);
// Appends copies of the other's images stretched to this sprite's size as
// it was (1 x 1 without images). A sprite may be merged with itself.
void MergeSprite(CSprite& sprite, const CSprite& other);
// Alpha of image i from the brightness of the other's image i (modulo its
// count); masks are not rebuilt.
void AlphaFromSprite(CSprite& sprite, const CSprite& other);

// The images side by side, (width x count) x height, transparent where an
// image does not reach; empty for a sprite without images.
TBitmap32 SpriteStrip(const CSprite& sprite);

}  // namespace vorlan
