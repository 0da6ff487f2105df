/*
 * Keeps the texture ids held by sprites, backgrounds and fonts in step with their pixel data, and
 * draws sprites through those ids. Making textures releases the old ones first, and the ensure
 * functions do so only where something is lacking, which lets drawing code call them before each
 * use. An id of -1 stands for no texture. The sprite drawing functions skip that id and never make
 * textures themselves, so the ensure call has to come before them.
 */
#include "graphics/resource_pictures.h"

#include <cmath>

#include "graphics/draw.h"
#include "graphics/texture_table.h"
#include "resources/background.h"
#include "resources/font.h"
#include "resources/sprite.h"

namespace vorlan {

void FreeSpriteTextures(CTextureTable& textures, CSprite& sprite) {
  for (int32_t& id : sprite.Textures) {
    textures.FreeTexture(id);
    // Resetting the id keeps a later release from handing back the same freed texture twice.
    id = -1;
  }
}

void MakeSpriteTextures(CTextureTable& textures, CSprite& sprite) {
  FreeSpriteTextures(textures, sprite);
  sprite.Textures.assign(sprite.Images.size(), -1);
  for (size_t i = 0; i < sprite.Images.size(); ++i) sprite.Textures[i] = textures.TextureFromBitmap(sprite.Images[i]);
}

void FreeBackgroundTexture(CTextureTable& textures, CBackground& background) {
  textures.FreeTexture(background.Texture);
  background.Texture = -1;
}

void MakeBackgroundTexture(CTextureTable& textures, CBackground& background) {
  FreeBackgroundTexture(textures, background);
  background.Texture = textures.TextureFromBitmap(background.Image);
}

void FreeFontTexture(CTextureTable& textures, CFont& font) {
  textures.FreeTexture(font.Texture);
  font.Texture = -1;
}

void MakeFontTexture(CTextureTable& textures, CFont& font) {
  FreeFontTexture(textures, font);
  if (!font.WantsTexture() || font.AtlasWidth < 1 || font.AtlasHeight < 1) return;
  // The factors are widened before multiplying so that the product is not formed in 32 bits. A 256
  // by 128 atlas needs 32768 entries.
  if (font.Atlas.size() < static_cast<size_t>(font.AtlasWidth) * static_cast<size_t>(font.AtlasHeight)) return;
  font.Texture = textures.TextureFromAlpha(font.AtlasWidth, font.AtlasHeight, font.Atlas.data());
}

void EnsureSpriteTextures(CTextureTable& textures, CSprite& sprite) {
  // Only the counts are compared, so an image that failed and holds -1 is not tried again on every
  // draw.
  if (sprite.Textures.size() != sprite.Images.size()) MakeSpriteTextures(textures, sprite);
}

void EnsureBackgroundTexture(CTextureTable& textures, CBackground& background) {
  if (background.Texture < 0 && background.Width() > 0 && background.Height() > 0)
    MakeBackgroundTexture(textures, background);
}

void EnsureFontTexture(CTextureTable& textures, CFont& font) {
  if (font.Texture < 0 && font.WantsTexture() && font.AtlasWidth > 0 && font.AtlasHeight > 0)
    MakeFontTexture(textures, font);
}

int32_t SpriteTexture(const CSprite& sprite, int64_t subimage) {
  if (sprite.ImageCount() == 0) return -1;
  const size_t i = static_cast<size_t>(sprite.SubImage(subimage));
  // The bounds check covers a sprite whose textures have not been made yet.
  return i < sprite.Textures.size() ? sprite.Textures[i] : -1;
}

void SpriteDraw(CDraw& draw, const CSprite& sprite, int64_t subimage, double x, double y) {
  const int32_t tex = SpriteTexture(sprite, subimage);
  if (tex < 0) return;
  // With origin (16, 16), drawing at (100, 50) puts the top-left corner at (84, 34).
  draw.DrawTexture(tex, x - sprite.XOrigin, y - sprite.YOrigin);
}

void SpriteDrawExt(CDraw& draw, const CSprite& sprite, int64_t subimage, double x, double y, double xscale,
                   double yscale, double degrees, int32_t color, double alpha) {
  const int32_t tex = SpriteTexture(sprite, subimage);
  if (tex < 0) return;
  draw.DrawTextureExt(tex, color, alpha, degrees * M_PI / 180.0, xscale, yscale, sprite.XOrigin, sprite.YOrigin, x,
                      y);
}

}  // namespace vorlan
