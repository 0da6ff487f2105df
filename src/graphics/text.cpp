/*
 * Turns a string into positioned glyph draws. Text is first cut into lines by SplitLines, which
 * measuring and drawing share so that both agree on the breaks; the block methods then align each
 * line and hand it to a line method that walks a pen along it. Glyphs come either from the font's
 * atlas texture, when its sprite index is negative, or from the subimages of a sprite. The font is
 * the current resource or a default built on demand, and its texture has to exist before lines are
 * drawn, which the block methods ensure through DrawingFont.
 */
#include "graphics/text.h"

#include <cmath>

#include "base/numbers.h"
#include "gamedata/resource_table.h"
#include "graphics/color.h"
#include "graphics/draw.h"
#include "graphics/resource_pictures.h"
#include "graphics/texture_table.h"
#include "resources/sprite.h"
#include "resources/system_font.h"

namespace vorlan {

namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';

// Goes through unsigned char because plain char may be signed: byte 0xE9 must give 233, not -23,
// to index the glyph tables.
int32_t Char(char c) { return static_cast<unsigned char>(c); }

// The words of a piece: each runs up to and including a space or hyphen.
std::vector<std::string> Words(const std::string& piece) {
  // "ab-cd e" gives "ab-", "cd " and "e"; in a run of spaces each further space is a word of its
  // own. No character is lost, so the words joined give the piece again.
  std::vector<std::string> words;
  std::string word;
  for (char c : piece) {
    word += c;
    if (c == ' ' || c == '-') {
      words.push_back(std::move(word));
      // A moved-from string has no specified content, so it is emptied before the next word.
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// Where a picture whose `pivot` point (in picture pixels, scaled) must land
// at (px, py) after turning by `angle` radians has its top-left corner.
void TopLeftFor(double px, double py, double pivotX, double pivotY, double angle, double& x, double& y) {
  // The y axis points down, so positive angles turn counter-clockwise on the screen. With pivot
  // (10, 0) and a quarter turn, the corner lands at (px, py + 10), below the pivot instead of left
  // of it.
  const double c = std::cos(angle), s = std::sin(angle);
  const double dx = -pivotX, dy = -pivotY;
  x = px + dx * c + dy * s;
  y = py - dx * s + dy * c;
}

}  // namespace

std::string ExpandHashSigns(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '#') {
      // The backslash was already copied to the output, so it is overwritten in place: a\#b
      // becomes a#b, while a#b gets a carriage return in the middle.
      if (!out.empty() && out.back() == '\\')
        out.back() = '#';
      else
        out += kCR;
    } else {
      out += c;
    }
  }
  return out;
}

int32_t LineWidth(const CFont& font, const std::string& line) {
  int64_t w = 0;
  for (char c : line) w += font.AdvanceOf(Char(c));
  return static_cast<int32_t>(w);
}

int32_t LineHeight(const CFont& font) {
  const int32_t first = font.First;
  // The index is checked because the height table is read directly; a first character outside 0 to
  // 255 gives height 0.
  return first >= 0 && first < 256 ? font.GlyphHeight[static_cast<size_t>(first)] : 0;
}

std::vector<std::string> SplitLines(const CFont& font, const std::string& text, double w) {
  const std::string expanded = ExpandHashSigns(text);
  // Line feeds become carriage returns; one right after a carriage return
  // goes.
  std::string unified;
  unified.reserve(expanded.size());
  for (size_t i = 0; i < expanded.size(); ++i) {
    const char c = expanded[i];
    if (c == kLF) {
      // Looks at the expanded text, not at the output: two line feeds in a row must stay two
      // breaks, and in the output the first is already a carriage return. A hash sign followed by
      // a line feed counts as one break.
      if (i > 0 && expanded[i - 1] == kCR) continue;
      unified += kCR;
    } else {
      unified += c;
    }
  }
  std::vector<std::string> lines;
  size_t start = 0;
  // Stops once the start reaches the end, so a final break adds no line and an empty text gives
  // none.
  while (start < unified.size()) {
    size_t end = unified.find(kCR, start);
    if (end == std::string::npos) end = unified.size();
    std::string piece = unified.substr(start, end - start);
    start = end + 1;
    // An empty piece has no words and would vanish in the wrapping below, so it is kept here as a
    // blank line.
    if (w < 0 || piece.empty()) {
      lines.push_back(std::move(piece));
      continue;
    }
    const std::vector<std::string> words = Words(piece);
    size_t next = 0;
    while (next < words.size()) {
      // Each line takes its first word whatever its width. An overlong word thus stands alone and
      // the loop always moves on.
      std::string line = words[next++];
      int32_t width = LineWidth(font, line);
      while (width < w && next < words.size()) {
        const int32_t add = LineWidth(font, words[next]);
        // With w = 100 and words 40, 50 and 30 wide, the first two make a line of 90 and the third
        // starts the next. The space ending a word counts in its width.
        if (width + add > w) break;
        line += words[next++];
        width += add;
      }
      lines.push_back(std::move(line));
    }
  }
  return lines;
}

int32_t MeasureWidth(const CFont& font, const std::string& text, double w) {
  int32_t widest = 1;
  for (const std::string& line : SplitLines(font, text, w)) widest = std::max(widest, LineWidth(font, line));
  return widest;
}

int32_t MeasureHeight(const CFont& font, const std::string& text, double sep, double w) {
  const size_t n = SplitLines(font, text, w).size();
  if (n == 0) return 1;
  // Three lines of height 16 measure 48 with a negative sep, and 16 + 2 * 20 = 56 with sep = 20.
  const int32_t h = LineHeight(font);
  const double s = sep < 0 ? h : sep;
  return RoundToInt(h + s * static_cast<double>(n - 1));
}

// ---------------------------------------------------------------- CText

CFont* CText::CurrentFontResource() const {
  return fonts_ != nullptr ? fonts_->Get(CurrentFont) : nullptr;
}

const CSprite* CText::SpriteOf(const CFont& font) const {
  return sprites_ != nullptr ? sprites_->Get(font.SpriteIndex) : nullptr;
}

void CText::SetFont(CTextureTable& textures, int32_t font) {
  if (fonts_ != nullptr && fonts_->Exists(font)) {
    CurrentFont = font;
    return;
  }
  CurrentFont = -1;
  // Called only for its effect: the default font and its texture are ready before the first text
  // is drawn.
  DrawingFont(textures);
}

const CFont& CText::DrawingFont(CTextureTable& textures) {
  if (CFont* f = CurrentFontResource()) {
    // Done at every request, since the texture may have been freed since the last one.
    EnsureFontTexture(textures, *f);
    return *f;
  }
  // The font object is made before the system font is opened. If opening fails, the empty font
  // stays and no further attempt follows.
  if (!defaultFont_) {
    defaultFont_ = std::make_unique<CFont>();
    if (std::unique_ptr<GlyphRasterizer> r = OpenSystemFont("Arial", 12, false, false))
      defaultFont_->CreateAtlasFont(*r, "Arial", 12, false, false, 32, 127);
  }
  if (defaultFont_->Texture < 0 || !textures.TextureExists(defaultFont_->Texture))
    MakeFontTexture(textures, *defaultFont_);
  return *defaultFont_;
}

void CText::ForgetTextures() {
  // The index has to go, not just the texture: the table hands out its lowest free slots again, so
  // an old index could soon name another picture and pass the existence test.
  if (defaultFont_) defaultFont_->Texture = -1;
}

void CText::DrawTextLine(CDraw& draw, const CFont& font, const std::string& line, double x, double y,
                         const RTextColors* colors) {
  const CSprite* sprite = font.SpriteIndex >= 0 ? SpriteOf(font) : nullptr;
  const bool atlas = font.SpriteIndex < 0;
  const int32_t color = colors != nullptr ? 0 : draw.GetColor();
  const double alpha = colors != nullptr ? colors->Alpha : draw.DrawAlpha;
  // At least 1, because the gradient divides by it and a line's advances may add up to 0.
  const double lineWidth = colors != nullptr ? std::max(1, LineWidth(font, line)) : 1;
  double pen = x;
  double o = 0;
  for (char ch : line) {
    const int32_t c = Char(ch);
    const int32_t adv = font.AdvanceOf(c);
    if (font.InRange(c)) {
      const size_t i = static_cast<size_t>(c);
      // The offset shifts only this glyph; the pen itself moves by the advance.
      const double gx = pen + font.Offset[i];
      if (atlas) {
        if (font.Texture >= 0) {
          if (colors == nullptr) {
            draw.DrawTexturePart(font.Texture, color, alpha, 0, font.GlyphX[i], font.GlyphY[i], font.GlyphWidth[i],
                                 font.GlyphHeight[i], 1, 1, gx, y);
          } else {
            const int32_t tl = static_cast<int32_t>(MergeColors(colors->C1, colors->C2, o / lineWidth));
            const int32_t tr = static_cast<int32_t>(MergeColors(colors->C1, colors->C2, (o + adv) / lineWidth));
            const int32_t bl = static_cast<int32_t>(MergeColors(colors->C4, colors->C3, o / lineWidth));
            const int32_t br = static_cast<int32_t>(MergeColors(colors->C4, colors->C3, (o + adv) / lineWidth));
            draw.DrawTextureGeneral(font.Texture, tl, tr, br, bl, alpha, 0, font.GlyphX[i], font.GlyphY[i],
                                    font.GlyphWidth[i], font.GlyphHeight[i], 1, 1, gx, y);
          }
        }
      } else if (sprite != nullptr) {
        // Subimage 0 is the font's first character: with First = 32, 'A' (65) is subimage 33.
        const int64_t sub = c - font.First;
        if (colors == nullptr) {
          SpriteDrawExt(draw, *sprite, sub, gx, y, 1, 1, 0, color, alpha);
        } else {
          const int32_t tex = SpriteTexture(*sprite, sub);
          const TBitmap32& img = sprite->Images[static_cast<size_t>(sprite->SubImage(sub))];
          const int32_t tl = static_cast<int32_t>(MergeColors(colors->C1, colors->C2, o / lineWidth));
          const int32_t tr = static_cast<int32_t>(MergeColors(colors->C1, colors->C2, (o + adv) / lineWidth));
          const int32_t bl = static_cast<int32_t>(MergeColors(colors->C4, colors->C3, o / lineWidth));
          const int32_t br = static_cast<int32_t>(MergeColors(colors->C4, colors->C3, (o + adv) / lineWidth));
          if (tex >= 0)
            draw.DrawTextureGeneral(tex, tl, tr, br, bl, alpha, 0, 0, 0, img.Width(), img.Height(), 1, 1,
                                    gx - sprite->XOrigin, y - sprite->YOrigin);
        }
      }
    }
    // Characters outside the font's range draw nothing but still move the pen, in step with
    // LineWidth.
    pen += adv;
    o += adv;
  }
}

void CText::DrawTextLineTransformed(CDraw& draw, const CFont& font, const std::string& line, double x, double y,
                                    double xscale, double yscale, double angle, const RTextColors* colors) {
  const CSprite* sprite = font.SpriteIndex >= 0 ? SpriteOf(font) : nullptr;
  const bool atlas = font.SpriteIndex < 0;
  const int32_t color = colors != nullptr ? 0 : draw.GetColor();
  const double alpha = colors != nullptr ? colors->Alpha : draw.DrawAlpha;
  const double lineWidth = colors != nullptr ? std::max(1, LineWidth(font, line)) : 1;
  const double rad = angle * M_PI / 180.0;
  const double sn = std::sin(rad), cs = std::cos(rad);
  double px = x, py = y;
  double o = 0;
  for (char ch : line) {
    const int32_t c = Char(ch);
    const int32_t adv = font.AdvanceOf(c);
    if (font.InRange(c)) {
      const size_t i = static_cast<size_t>(c);
      // The offset follows the turned baseline; y is subtracted because it grows downwards.
      const double gx = px + cs * xscale * font.Offset[i];
      const double gy = py - sn * xscale * font.Offset[i];
      int32_t tl = color, tr = color, br = color, bl = color;
      if (colors != nullptr) {
        tl = static_cast<int32_t>(MergeColors(colors->C1, colors->C2, o / lineWidth));
        tr = static_cast<int32_t>(MergeColors(colors->C1, colors->C2, (o + adv) / lineWidth));
        bl = static_cast<int32_t>(MergeColors(colors->C4, colors->C3, o / lineWidth));
        br = static_cast<int32_t>(MergeColors(colors->C4, colors->C3, (o + adv) / lineWidth));
      }
      if (atlas) {
        if (font.Texture >= 0)
          draw.DrawTextureGeneral(font.Texture, tl, tr, br, bl, alpha, rad, font.GlyphX[i], font.GlyphY[i],
                                  font.GlyphWidth[i], font.GlyphHeight[i], xscale, yscale, gx, gy);
      } else if (sprite != nullptr) {
        const int64_t sub = c - font.First;
        if (colors == nullptr) {
          // This call takes the angle in degrees, whereas DrawTextureGeneral gets radians.
          SpriteDrawExt(draw, *sprite, sub, gx, gy, xscale, yscale, angle, color, alpha);
        } else {
          const int32_t tex = SpriteTexture(*sprite, sub);
          if (tex >= 0) {
            const TBitmap32& img = sprite->Images[static_cast<size_t>(sprite->SubImage(sub))];
            double tx = 0, ty = 0;
            // The sprite's origin must land on the pen point after scaling and turning, so the
            // corner is worked out from it.
            TopLeftFor(gx, gy, sprite->XOrigin * xscale, sprite->YOrigin * yscale, rad, tx, ty);
            draw.DrawTextureGeneral(tex, tl, tr, br, bl, alpha, rad, 0, 0, img.Width(), img.Height(), xscale,
                                    yscale, tx, ty);
          }
        }
      }
    }
    // At 90 degrees the cosine is 0 and the pen climbs by xscale * adv. The gradient position
    // below stays unscaled, like the line width it is divided by.
    px += cs * xscale * adv;
    py -= sn * xscale * adv;
    o += adv;
  }
}

void CText::DrawTextBlock(CDraw& draw, CTextureTable& textures, const std::string& text, double sep, double w,
                          double x, double y, const RTextColors* colors) {
  const CFont& font = DrawingFont(textures);
  const std::vector<std::string> lines = SplitLines(font, text, w);
  const double s = sep < 0 ? LineHeight(font) : sep;
  const double n = static_cast<double>(lines.size());
  // Alignment counts a full line step for every line: three lines at 15 give 45, and centring
  // moves up by 22.
  if (VAlign == 1) y -= std::trunc(n * s / 2);
  if (VAlign == 2) y -= n * s;
  for (const std::string& line : lines) {
    double dx = 0;
    if (HAlign == 1) dx = -(LineWidth(font, line) / 2);
    if (HAlign == 2) dx = -LineWidth(font, line);
    DrawTextLine(draw, font, line, x + dx, y, colors);
    y += s;
  }
}

void CText::DrawTextBlockTransformed(CDraw& draw, CTextureTable& textures, const std::string& text, double sep,
                                     double w, double x, double y, double xscale, double yscale, double angle,
                                     const RTextColors* colors) {
  const CFont& font = DrawingFont(textures);
  const std::vector<std::string> lines = SplitLines(font, text, w);
  const double s = sep < 0 ? LineHeight(font) : sep;
  const double rad = angle * M_PI / 180.0;
  const double sn = std::sin(rad), cs = std::cos(rad);
  // The step to the next line is at right angles to the baseline: at 90 degrees, lines follow each
  // other to the right.
  const double stepX = sn * yscale * s, stepY = cs * yscale * s;
  const double n = static_cast<double>(lines.size());
  if (VAlign == 1) {
    x -= RoundToInt(n * stepX / 2);
    y -= RoundToInt(n * stepY / 2);
  }
  if (VAlign == 2) {
    x -= RoundToInt(n * stepX);
    y -= RoundToInt(n * stepY);
  }
  for (const std::string& line : lines) {
    double dx = 0;
    // The shift is measured along the baseline in scaled pixels, then turned by the sine and
    // cosine when the line is drawn.
    if (HAlign == 1) dx = -RoundToInt(xscale * LineWidth(font, line) / 2);
    if (HAlign == 2) dx = -RoundToInt(xscale * LineWidth(font, line));
    DrawTextLineTransformed(draw, font, line, x + cs * dx, y - sn * dx, xscale, yscale, angle, colors);
    x += stepX;
    y += stepY;
  }
}

}  // namespace vorlan
