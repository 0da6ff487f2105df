#pragma once
// Text drawn with font resources: the current font and alignment, texts cut
// into lines (hash signs, line breaks, word wrapping), measuring, and
// drawing lines glyph by glyph, plain, transformed or with a colour
// gradient. Strings are Windows-1252 bytes; each byte is one character.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "resources/font.h"

namespace vorlan {

class CDraw;
class CSprite;
class CTextureTable;
template <typename T>
class ResourceTable;

// "#" becomes a line break unless a backslash stands before it; then the
// backslash goes and the "#" stays.
std::string ExpandHashSigns(const std::string& text);
// The lines of a text: after ExpandHashSigns, CR, LF and CR LF each end a
// line; a final line break adds no empty line. With w >= 0, each line is
// wrapped at spaces and hyphens so that it is no wider than w where words
// allow.
std::vector<std::string> SplitLines(const CFont& font, const std::string& text, double w);
// The sum of the advances.
int32_t LineWidth(const CFont& font, const std::string& line);
// The height of the font's first character.
int32_t LineHeight(const CFont& font);
// Widest line, at least 1.
int32_t MeasureWidth(const CFont& font, const std::string& text, double w);
// 1 without lines; else line height + s x (lines - 1), s = sep or the line
// height when sep < 0.
int32_t MeasureHeight(const CFont& font, const std::string& text, double sep, double w);

// Corner colours of the colour variants: top-left, top-right, bottom-right,
// bottom-left, and the alpha.
struct RTextColors {
  int32_t C1 = 16777215, C2 = 16777215, C3 = 16777215, C4 = 16777215;
  double Alpha = 1;
};

class CText {
 public:
  int32_t CurrentFont = -1;
  int32_t HAlign = 0;
  int32_t VAlign = 0;

  // Fonts and sprites come from the game being played (either may be null).
  void SetResources(const ResourceTable<CFont>* fonts, const ResourceTable<CSprite>* sprites) {
    fonts_ = fonts;
    sprites_ = sprites;
  }
  // draw_set_font: the font when it exists, else -1 (building the default
  // font when it never was).
  void SetFont(CTextureTable& textures, int32_t font);
  void SetHAlign(int32_t a) { HAlign = (a == 1 || a == 2) ? a : 0; }
  void SetVAlign(int32_t a) { VAlign = (a == 1 || a == 2) ? a : 0; }

  // The current font when it exists, else the default font ("Arial" 12,
  // characters 32 to 127, built at the first need).
  const CFont& DrawingFont(CTextureTable& textures);
  // Forgets the default font's texture (the texture table was emptied).
  void ForgetTextures();

  // Colours null: the drawing colour and alpha.
  void DrawTextBlock(CDraw& draw, CTextureTable& textures, const std::string& text, double sep, double w, double x,
                     double y, const RTextColors* colors);
  void DrawTextBlockTransformed(CDraw& draw, CTextureTable& textures, const std::string& text, double sep, double w,
                                double x, double y, double xscale, double yscale, double angle,
                                const RTextColors* colors);
  // One line with its pen starting at (x, y), in the drawing colour or the
  // gradient.
  void DrawTextLine(CDraw& draw, const CFont& font, const std::string& line, double x, double y,
                    const RTextColors* colors);
  void DrawTextLineTransformed(CDraw& draw, const CFont& font, const std::string& line, double x, double y,
                               double xscale, double yscale, double angle, const RTextColors* colors);

 private:
  CFont* CurrentFontResource() const;
  const CSprite* SpriteOf(const CFont& font) const;

  const ResourceTable<CFont>* fonts_ = nullptr;
  const ResourceTable<CSprite>* sprites_ = nullptr;
  std::unique_ptr<CFont> defaultFont_;
};

}  // namespace vorlan
