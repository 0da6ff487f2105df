#pragma once
// Textures of sprites, backgrounds and fonts, and drawing sprites and
// backgrounds through them. Resources keep their pictures; the texture ids
// they hold are made and released here.
#include <cstdint>

namespace vorlan {

class CBackground;
class CDraw;
class CFont;
class CSprite;
class CTextureTable;

// Each releases the resource's old textures first; an image that cannot
// become a texture (an empty one) keeps -1 and draws nothing.
void MakeSpriteTextures(CTextureTable& textures, CSprite& sprite);
void MakeBackgroundTexture(CTextureTable& textures, CBackground& background);
// Only fonts drawn from an atlas get one.
void MakeFontTexture(CTextureTable& textures, CFont& font);
void FreeSpriteTextures(CTextureTable& textures, CSprite& sprite);
void FreeBackgroundTexture(CTextureTable& textures, CBackground& background);
void FreeFontTexture(CTextureTable& textures, CFont& font);

// Makes the textures a resource lacks (one added or loaded at run time
// before anyone made them); nothing when it has them.
void EnsureSpriteTextures(CTextureTable& textures, CSprite& sprite);
void EnsureBackgroundTexture(CTextureTable& textures, CBackground& background);
void EnsureFontTexture(CTextureTable& textures, CFont& font);

// The texture of a sub-image (taken modulo the image count, negative ones
// wrapping); -1 for a sprite without images.
int32_t SpriteTexture(const CSprite& sprite, int64_t subimage);

// The picture of a sub-image with the sprite's origin at (x, y), untinted.
void SpriteDraw(CDraw& draw, const CSprite& sprite, int64_t subimage, double x, double y);
// Scaled, turned by `degrees` counter-clockwise about the origin, tinted.
void SpriteDrawExt(CDraw& draw, const CSprite& sprite, int64_t subimage, double x, double y, double xscale,
                   double yscale, double degrees, int32_t color, double alpha);

}  // namespace vorlan
