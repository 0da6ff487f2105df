/*
 * Asks fontconfig for the installed face nearest a family name and style, then opens it with
 * FreeType as a glyph rasterizer. Opening fixes the pixel size and the line metrics, so it must
 * succeed before a glyph is measured or drawn. Measuring and drawing share one cache with a slot
 * per byte code, filled the first time a code is needed. Text is Windows-1252 here while both
 * libraries expect Unicode, so family names and single characters are converted on the way in.
 */
#include "resources/system_font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/codepage.h"
#include "base/numbers.h"

namespace vorlan {

namespace {

// The code point of one Windows-1252 byte.
uint32_t CodePoint(uint8_t code) {
  // Takes the UTF-8 form apart again. Three bytes are enough because Windows-1252 has nothing
  // above U+FFFF. For example 0xE9 becomes C3 A9, giving 3 << 6 | 0x29 = 0xE9, and 0x80 becomes E2
  // 82 AC, giving 0x20AC, the euro sign.
  std::string utf8 = Cp1252ToUtf8(std::string(1, static_cast<char>(code)));
  const auto* b = reinterpret_cast<const unsigned char*>(utf8.data());
  if (utf8.size() == 1) return b[0];
  if (utf8.size() == 2) return (b[0] & 0x1Fu) << 6 | (b[1] & 0x3Fu);
  return (b[0] & 0x0Fu) << 12 | (b[1] & 0x3Fu) << 6 | (b[2] & 0x3Fu);
}

// FreeType positions count 64ths of a pixel. Adding 32 before the shift rounds to the nearest
// pixel: 100 (about 1.56 pixels) gives 132 >> 6 = 2.
int32_t Pixels26(FT_Pos value) { return static_cast<int32_t>((value + 32) >> 6); }

class FreeTypeRasterizer : public GlyphRasterizer {
 public:
  ~FreeTypeRasterizer() override {
    // The face goes first, because closing the library also destroys the faces that belong to it.
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
  }

  bool Open(const std::string& file, int index, int32_t pixels, bool embolden, bool oblique) {
    // A failed step sets its handle back to null, so the destructor releases just what was really
    // opened.
    if (FT_Init_FreeType(&library_) != 0) {
      library_ = nullptr;
      return false;
    }
    if (FT_New_Face(library_, file.c_str(), index, &face_) != 0) {
      face_ = nullptr;
      return false;
    }
    if (FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixels)) != 0) return false;
    embolden_ = embolden;
    oblique_ = oblique;
    // Hinted metrics are whole pixels already; rounding up keeps the line
    // tall enough for fonts that are not hinted.
    ascent_ = static_cast<int32_t>((face_->size->metrics.ascender + 63) >> 6);
    // FreeType gives the descender as a negative number below the baseline, hence the sign change:
    // -200 becomes 263 >> 6 = 4 pixels.
    descent_ = static_cast<int32_t>((-face_->size->metrics.descender + 63) >> 6);
    return true;
  }

  int32_t LineHeight() override { return ascent_ + descent_; }

  Metrics Measure(uint8_t code) override {
    const Glyph& g = Render(code);
    Metrics m;
    m.HasAbc = true;
    m.A = g.Left;
    m.B = g.Width;
    // A, B and C add up to the advance. With Left 1, Width 7 and Advance 9, C is 1; it turns
    // negative when the ink reaches past the advance.
    m.C = g.Advance - g.Left - g.Width;
    m.TextWidth = g.Advance;
    return m;
  }

  void Draw(uint8_t code, int32_t x, int32_t y, std::vector<uint8_t>& coverage, int32_t width, int32_t clip_left,
            int32_t clip_top, int32_t clip_right, int32_t clip_bottom) override {
    const Glyph& g = Render(code);
    // y is the top of the line, so the baseline lies at y + ascent_, and Top counts upwards from
    // the baseline to the first bitmap row.
    int32_t left = x + g.Left, top = y + ascent_ - g.Top;
    for (int32_t row = 0; row < g.Height; ++row) {
      int32_t py = top + row;
      if (py < clip_top || py >= clip_bottom) continue;
      for (int32_t col = 0; col < g.Width; ++col) {
        int32_t px = left + col;
        if (px < clip_left || px >= clip_right) continue;
        // The clip rectangle is the only bounds check, so it must lie inside the coverage buffer.
        uint8_t& out = coverage[size_t(py) * size_t(width) + size_t(px)];
        // Keeping the larger value stops a glyph's empty margin from erasing a neighbour it
        // overlaps.
        out = std::max(out, g.Coverage[size_t(row) * size_t(g.Width) + size_t(col)]);
      }
    }
  }

 private:
  struct Glyph {
    bool Done = false;
    int32_t Left = 0, Top = 0, Width = 0, Height = 0, Advance = 0;
    std::vector<uint8_t> Coverage;
  };

  const Glyph& Render(uint8_t code) {
    Glyph& g = glyphs_[code];
    if (g.Done) return g;
    // Set before loading, so a glyph that fails is not tried again and stays empty with no
    // advance.
    g.Done = true;
    FT_UInt index = FT_Get_Char_Index(face_, CodePoint(code));
    if (FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT) != 0) return g;
    FT_GlyphSlot slot = face_->glyph;
    // Slant and weight are applied between loading and rendering, while the outline can still
    // change. The advance is read afterwards, so it includes any widening.
    if (oblique_) FT_GlyphSlot_Oblique(slot);
    if (embolden_) FT_GlyphSlot_Embolden(slot);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return g;
    g.Advance = Pixels26(slot->advance.x);
    const FT_Bitmap& bitmap = slot->bitmap;
    g.Left = slot->bitmap_left;
    g.Top = slot->bitmap_top;
    g.Width = static_cast<int32_t>(bitmap.width);
    g.Height = static_cast<int32_t>(bitmap.rows);
    g.Coverage.assign(size_t(g.Width) * size_t(g.Height), 0);
    for (int32_t row = 0; row < g.Height; ++row) {
      const unsigned char* src = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
      for (int32_t col = 0; col < g.Width; ++col) {
        // One-bit bitmaps hold the leftmost pixel in the highest bit: column 10 is byte 1, shifted
        // right by 5, and the bit becomes 0 or 255.
        uint8_t value = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? ((src[col >> 3] >> (7 - (col & 7))) & 1) * 255
                                                                : src[col];
        g.Coverage[size_t(row) * size_t(g.Width) + size_t(col)] = value;
      }
    }
    return g;
  }

  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  bool embolden_ = false;
  bool oblique_ = false;
  int32_t ascent_ = 0;
  int32_t descent_ = 0;
  std::array<Glyph, 256> glyphs_;
};

// The configuration is loaded once; it is the system's and never changes
// while we run.
FcConfig* FontConfig() {
  static FcConfig* config = FcInitLoadConfigAndFonts();
  return config;
}

}  // namespace

std::unique_ptr<GlyphRasterizer> OpenSystemFont(const std::string& name, int32_t size, bool bold, bool italic,
                                                SystemFontMatch* match_out) {
  FcConfig* config = FontConfig();
  if (!config) return nullptr;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return nullptr;
  std::string family = Cp1252ToUtf8(name);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // Fontconfig needs both substitutions, in this order, before a match: first the configured
  // aliases and rules, then defaults for whatever is still unset.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* found = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (!found) return nullptr;
  FcChar8* file = nullptr;
  FcChar8* found_family = nullptr;
  int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
  bool ok = FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch;
  FcPatternGetInteger(found, FC_INDEX, 0, &index);
  FcPatternGetInteger(found, FC_WEIGHT, 0, &weight);
  FcPatternGetInteger(found, FC_SLANT, 0, &slant);
  FcPatternGetString(found, FC_FAMILY, 0, &found_family);
  // The strings belong to the found pattern, so they are copied before it is destroyed.
  std::string path = ok ? reinterpret_cast<const char*>(file) : "";
  std::string used = found_family ? reinterpret_cast<const char*>(found_family) : "";
  FcPatternDestroy(found);
  if (!ok) return nullptr;

  // Points on a 96 dots-per-inch screen; a size of 0 asks for the default.
  int32_t pixels = RoundToInt(std::fabs(double(size)) * 96 / 72);
  // 12 points give 16 pixels, and so does -12, since the sign is dropped.
  if (pixels < 1) pixels = 16;
  auto rasterizer = std::make_unique<FreeTypeRasterizer>();
  // A style is synthesised only when the matched face lacks it; a face that is already bold or
  // slanted is left as it is.
  if (!rasterizer->Open(path, index, pixels, bold && weight < FC_WEIGHT_DEMIBOLD, italic && slant == FC_SLANT_ROMAN))
    return nullptr;
  if (match_out) *match_out = {used, path};
  return rasterizer;
}

}  // namespace vorlan
