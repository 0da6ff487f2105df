#pragma once
// Fonts: a character range of a system font rendered once into an 8-bit
// alpha atlas with per-character metrics, or the sub-images of a sprite.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vorlan {

class CStream;
class CSprite;

// What the atlas builder needs from a font renderer.
class GlyphRasterizer {
 public:
  virtual ~GlyphRasterizer() = default;

  struct Metrics {
    bool HasAbc = false;  // A, B, C below are known
    int32_t A = 0;        // space before the glyph's ink
    int32_t B = 0;        // width of the ink
    int32_t C = 0;        // space after it
    int32_t TextWidth = 0;  // width of the character as text, when no A, B, C
  };

  // The height of a line of text ("W"), in pixels.
  virtual int32_t LineHeight() = 0;
  virtual Metrics Measure(uint8_t code) = 0;
  // Adds the coverage (0..255) of the character drawn with its pen at
  // (x, y), the top of the line, into `coverage` (width x height bytes, row
  // by row), keeping the larger value where glyphs overlap. Pixels outside
  // the rectangle (clip_left, clip_top) - (clip_right, clip_bottom),
  // exclusive at right and bottom, are not touched.
  virtual void Draw(uint8_t code, int32_t x, int32_t y, std::vector<uint8_t>& coverage, int32_t width,
                    int32_t clip_left, int32_t clip_top, int32_t clip_right, int32_t clip_bottom) = 0;
};

class CFont {
 public:
  std::string FontName;  // Windows-1252
  int32_t Size = 12;
  bool Bold = false;
  bool Italic = false;
  int32_t First = 32;
  int32_t Last = 128;
  int32_t SpriteIndex = -1;  // sprite of a sprite font, -1 for an atlas font
  std::array<int32_t, 256> GlyphX{};
  std::array<int32_t, 256> GlyphY{};
  std::array<int32_t, 256> GlyphWidth{};
  std::array<int32_t, 256> GlyphHeight{};
  std::array<int32_t, 256> Advance{};
  std::array<int32_t, 256> Offset{};
  int32_t AtlasWidth = 0;
  int32_t AtlasHeight = 0;
  std::vector<uint8_t> Atlas;  // alpha, rows from the top
  int32_t Texture = -1;        // -1 while the graphics subsystem has made none

  // How far the pen moves after character c; a character outside the range
  // moves it as far as the space (when the range holds it) or the first
  // character.
  int32_t AdvanceOf(int32_t c) const;
  bool InRange(int32_t c) const { return c >= First && c <= Last; }
  // Only atlas fonts with a font name are drawn from a texture.
  bool WantsTexture() const { return SpriteIndex < 0 && !FontName.empty(); }

  // Lays out First..Last (clamped to 0..255) of the rasterizer's font and
  // renders the atlas. False (font unchanged) when the atlas would exceed
  // the largest picture the player makes.
  bool CreateAtlasFont(GlyphRasterizer& rasterizer, const std::string& name, int32_t size, bool bold, bool italic,
                       int32_t first, int32_t last);
  // Metrics from the sub-images of `sprite` (null: it does not exist, and
  // nothing changes): the automatic box of each image when proportional,
  // the whole sprite otherwise. No atlas.
  void CreateSpriteFont(const CSprite* sprite, int32_t sprite_index, int32_t first, bool proportional,
                        int32_t separation);

  bool SameContent(const CFont& other) const;
};

// The two passes of atlas rendering combined into one alpha: the white-on-
// black brightness and the inverse of the black-on-white one, averaged.
uint8_t AtlasAlpha(int32_t white_on_black, int32_t black_on_white);

// The font record of game data (version 800). The range must lie in 0..255
// and the atlas bytes must all be there; false (font unchanged) otherwise.
// Never throws.
bool ReadFont(CStream& stream, CFont& font);
void WriteFont(CStream& stream, const CFont& font);

}  // namespace vorlan
