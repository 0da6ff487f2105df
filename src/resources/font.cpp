/*
 * Builds, compares, loads and saves fonts. The two builders and ReadFont fill a local CFont, carry
 * over the old Texture number and move the result into place as their last step, so a failure
 * leaves the previous font intact. An atlas font is measured, laid out, drawn and turned into
 * alpha in that order, while a sprite font gets metrics only. ReadFont and WriteFont share one
 * field order, so a change to either needs the same change in the other.
 */
#include "resources/font.h"

#include <algorithm>
#include <new>

#include "gamedata/stream.h"
#include "graphics/bitmap32.h"
#include "resources/sprite.h"

namespace vorlan {

namespace {

constexpr int32_t kFontVersion = 800;
// Layout attempts double the width from 128; a font so large that no width
// up to this one holds its glyphs is refused instead of tried for ever.
constexpr int32_t kMaxAtlasWidth = 16384;

}  // namespace

int32_t CFont::AdvanceOf(int32_t c) const {
  // The range fields are public and may reach past the tables, so the index is checked against
  // 0..255 as well as against the range.
  if (InRange(c) && c >= 0 && c <= 255) return Advance[static_cast<size_t>(c)];
  if (InRange(32)) return Advance[32];
  return Advance[static_cast<size_t>(std::clamp(First, 0, 255))];
}

uint8_t AtlasAlpha(int32_t white_on_black, int32_t black_on_white) {
  // With inputs in 0..255 the sum lies in 0..510, so the modulo and the sign correction matter
  // only for values outside that range. Example: 200 and 55 give 200 - 55 + 255 = 400, halved to
  // 200.
  int32_t v = (white_on_black - black_on_white + 255) % 512;
  if (v < 0) v += 512;
  return static_cast<uint8_t>(v / 2);
}

bool CFont::CreateAtlasFont(GlyphRasterizer& r, const std::string& name, int32_t size, bool bold, bool italic,
                            int32_t first, int32_t last) {
  CFont f;
  f.FontName = name;
  f.Size = size;
  f.Bold = bold;
  f.Italic = italic;
  // Clamping keeps the loops inside the 256-entry tables; if First ends up above Last they simply
  // do not run.
  f.First = std::max(first, 0);
  f.Last = std::min(last, 255);
  const int32_t h = std::max(r.LineHeight(), 1);

  std::array<GlyphRasterizer::Metrics, 256> metrics{};
  // Measured once up front because the layout below may be repeated for several widths.
  for (int32_t c = f.First; c <= f.Last; ++c) metrics[size_t(c)] = r.Measure(static_cast<uint8_t>(c));

  int32_t w = 64, atlas_h = 0;
  do {
    // Starting from 64 makes 128 the first width tried. After 16384 the next doubling fails the
    // test below, so there are at most eight attempts.
    w *= 2;
    if (w > kMaxAtlasWidth) return false;
    int32_t x = 0, row = 0;
    for (int32_t c = f.First; c <= f.Last; ++c) {
      const GlyphRasterizer::Metrics& m = metrics[size_t(c)];
      size_t i = size_t(c);
      if (m.HasAbc) {
        f.GlyphWidth[i] = m.B + 1;
        f.Advance[i] = m.A + m.B + m.C;
        f.Offset[i] = m.A;
      } else {
        // Without separate ink widths, an italic cell gets extra room for its slant: a line height
        // of 16 adds 16 / 2 + 1 = 9 pixels.
        f.GlyphWidth[i] = m.TextWidth + 1 + (italic ? h / 2 + 1 : 0);
        f.Advance[i] = m.TextWidth;
        f.Offset[i] = 0;
      }
      f.GlyphHeight[i] = h;
      // The x >= 1 test lets a glyph wider than the atlas stay at the start of a row; wrapping it
      // would only leave an empty row behind. Drawing later clips it at the atlas edge.
      if (x >= 1 && x + f.GlyphWidth[i] >= w) {
        row += h + 1;
        x = 0;
      }
      f.GlyphX[i] = x;
      f.GlyphY[i] = row;
      // One empty pixel separates neighbouring cells, as the extra 1 in each row step does
      // vertically.
      x += f.GlyphWidth[i] + 1;
    }
    // The layout is repeated until it is no taller than wide. With a line height of 16 each row
    // takes 17 pixels, so a width of 128 holds seven rows (119) and an eighth (136) forces 256.
    atlas_h = row + h + 1;
  } while (atlas_h > w);
  if (int64_t{w} * atlas_h > kMaxBitmapPixels) return false;

  f.AtlasWidth = w;
  f.AtlasHeight = atlas_h;
  std::vector<uint8_t> coverage(size_t(w) * size_t(atlas_h), 0);
  for (int32_t c = f.First; c <= f.Last; ++c) {
    size_t i = size_t(c);
    // The rasterizer leaves A pixels before the ink, so the pen starts that much further left to
    // put the ink at the cell's edge: cell x 10 with A = 2 means pen x 8.
    int32_t pen_x = metrics[i].HasAbc ? f.GlyphX[i] - f.Offset[i] : f.GlyphX[i];
    r.Draw(static_cast<uint8_t>(c), pen_x, f.GlyphY[i], coverage, w, f.GlyphX[i], f.GlyphY[i],
           std::min(f.GlyphX[i] + f.GlyphWidth[i], w), std::min(f.GlyphY[i] + h, atlas_h));
  }
  // White on black gives the coverage as brightness; black on white its
  // inverse.
  f.Atlas.resize(coverage.size());
  for (size_t p = 0; p < coverage.size(); ++p) f.Atlas[p] = AtlasAlpha(coverage[p], 255 - coverage[p]);
  f.Texture = Texture;
  *this = std::move(f);
  return true;
}

void CFont::CreateSpriteFont(const CSprite* sprite, int32_t sprite_index, int32_t first, bool proportional,
                             int32_t separation) {
  if (!sprite) return;
  CFont f;
  f.Texture = Texture;
  f.SpriteIndex = sprite_index;
  f.First = std::clamp(first, 0, 255);
  // The sum is 64-bit so that it cannot overflow before it is capped. First 32 with 10 images
  // gives Last 41; no images gives 31, an empty range.
  f.Last = static_cast<int32_t>(std::min<int64_t>(int64_t{f.First} + sprite->ImageCount() - 1, 255));
  for (int32_t c = f.First; c <= f.Last; ++c) {
    size_t i = size_t(c);
    TBox box{0, 0, sprite->Width(), sprite->Height()};
    if (proportional) box = OpaqueBounds(sprite->Images[size_t(c - f.First)], 0);
    f.GlyphHeight[i] = sprite->Height();
    // A box from 3 to 13 with separation 2 advances 12 pixels, and the offset of -3 cancels the
    // blank columns on the left.
    f.Advance[i] = box.Right - box.Left + separation;
    f.Offset[i] = -box.Left;
  }
  *this = std::move(f);
}

// Texture is left out on purpose of content: fonts with equal glyphs match even when their texture
// numbers differ.
bool CFont::SameContent(const CFont& o) const {
  return FontName == o.FontName && Size == o.Size && Bold == o.Bold && Italic == o.Italic && First == o.First &&
         Last == o.Last && SpriteIndex == o.SpriteIndex && GlyphX == o.GlyphX && GlyphY == o.GlyphY &&
         GlyphWidth == o.GlyphWidth && GlyphHeight == o.GlyphHeight && Advance == o.Advance && Offset == o.Offset &&
         AtlasWidth == o.AtlasWidth && AtlasHeight == o.AtlasHeight && Atlas == o.Atlas;
}

bool ReadFont(CStream& s, CFont& font) {
  try {
    if (s.ReadInteger() != kFontVersion) return false;
    CFont f;
    f.FontName = s.ReadString();
    f.Size = s.ReadInteger();
    f.Bold = s.ReadBoolean();
    f.Italic = s.ReadBoolean();
    f.First = s.ReadInteger();
    f.Last = s.ReadInteger();
    // Text drawing indexes the tables by these.
    if (f.First < 0 || f.First > 255 || f.Last < 0 || f.Last > 255) return false;
    for (size_t c = 0; c < 256; ++c) {
      f.GlyphX[c] = s.ReadInteger();
      f.GlyphY[c] = s.ReadInteger();
      f.GlyphWidth[c] = s.ReadInteger();
      f.GlyphHeight[c] = s.ReadInteger();
      f.Advance[c] = s.ReadInteger();
      f.Offset[c] = s.ReadInteger();
    }
    f.AtlasWidth = s.ReadInteger();
    f.AtlasHeight = s.ReadInteger();
    // Must come before the unsigned conversion below, which would turn -1 into an enormous size.
    if (f.AtlasWidth < 0 || f.AtlasHeight < 0) return false;
    std::unique_ptr<CStream> block = s.ReadBlock();
    uint64_t bytes = uint64_t(f.AtlasWidth) * uint64_t(f.AtlasHeight);
    // Checked before copying, so the copy cannot run past the block. A 128 x 64 atlas needs 8192
    // bytes; surplus bytes are ignored.
    if (bytes > block->Size()) return false;
    f.Atlas.assign(block->Data(), block->Data() + bytes);
    f.Texture = font.Texture;
    font = std::move(f);
    return true;
  } catch (const StreamReadError&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void WriteFont(CStream& s, const CFont& font) {
  s.WriteInteger(kFontVersion);
  s.WriteString(font.FontName);
  s.WriteInteger(font.Size);
  s.WriteBoolean(font.Bold);
  s.WriteBoolean(font.Italic);
  s.WriteInteger(font.First);
  s.WriteInteger(font.Last);
  for (size_t c = 0; c < 256; ++c) {
    s.WriteInteger(font.GlyphX[c]);
    s.WriteInteger(font.GlyphY[c]);
    s.WriteInteger(font.GlyphWidth[c]);
    s.WriteInteger(font.GlyphHeight[c]);
    s.WriteInteger(font.Advance[c]);
    s.WriteInteger(font.Offset[c]);
  }
  s.WriteInteger(font.AtlasWidth);
  s.WriteInteger(font.AtlasHeight);
  std::vector<uint8_t> atlas = font.Atlas;
  // Pads or trims the copy to exactly width times height, because ReadFont refuses a block shorter
  // than that.
  atlas.resize(size_t(std::max(font.AtlasWidth, 0)) * size_t(std::max(font.AtlasHeight, 0)), 0);
  s.WriteBlock(CStream(std::move(atlas)));
}

}  // namespace vorlan
