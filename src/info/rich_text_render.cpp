/*
 * Lays out styled paragraphs as lines of positioned glyphs and paints them into a 32-bit picture.
 * Drawing and height measuring both run LayOut with the same usable width and add up the same line
 * heights, so a measured height matches what gets drawn. One FontCache lives for the length of a
 * call and serves layout and painting alike, which keeps advances and line heights consistent
 * between them. The glyphs of a line point at styles inside the document, so the document must
 * stay unchanged while its lines are in use.
 */
#include "info/rich_text_render.h"

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>

#include "base/numbers.h"
#include "resources/system_font.h"

namespace vorlan {

namespace {

constexpr int32_t kTabWidth = 48;

// One font per face and size, opened once per drawing.
class FontCache {
 public:
  // Half points become whole points, at least 1, so 24 half points open a 12 point font. A font
  // that fails to open is stored as null and is not tried again. The returned pointer belongs to
  // the cache.
  GlyphRasterizer* Get(const RichStyle& s) {
    const int32_t points = std::max(1, RoundToInt(s.HalfPoints / 2.0));
    auto key = std::make_tuple(s.Font, points, s.Bold, s.Italic);
    auto found = fonts_.find(key);
    if (found != fonts_.end()) return found->second.get();
    std::unique_ptr<GlyphRasterizer>& slot = fonts_[key];
    slot = OpenSystemFont(s.Font, points, s.Bold, s.Italic);
    return slot.get();
  }
  int32_t LineHeight(const RichStyle& s) {
    GlyphRasterizer* f = Get(s);
    // Without a font the height is estimated at 96 pixels to the inch: 24 half points are 12
    // points, or 16 pixels.
    return f != nullptr ? f->LineHeight() : std::max(1, s.HalfPoints * 2 / 3);
  }
  int32_t Advance(const RichStyle& s, uint8_t c) {
    GlyphRasterizer* f = Get(s);
    // Characters without a font take no width, but their line keeps its estimated height.
    if (f == nullptr) return 0;
    const GlyphRasterizer::Metrics m = f->Measure(c);
    return m.HasAbc ? m.A + m.B + m.C : m.TextWidth;
  }

 private:
  std::map<std::tuple<std::string, int32_t, bool, bool>, std::unique_ptr<GlyphRasterizer>> fonts_;
};

struct Glyph {
  uint8_t Code;
  // Borrowed from the paragraph's run, which must outlive the glyph.
  const RichStyle* Style;
  int32_t X = 0;  // from the line's start
  int32_t Width = 0;
};

struct Line {
  std::vector<Glyph> Glyphs;
  int32_t Width = 0;   // without trailing blanks
  int32_t Height = 0;
};

// Splits a paragraph into lines no wider than `width`: words wrap as a
// whole; a word wider than a line is cut between characters.
std::vector<Line> LayOut(const RichParagraph& p, int32_t width, FontCache& fonts) {
  // The runs are flattened first, so a word whose letters have different styles still wraps as
  // one.
  std::vector<Glyph> glyphs;
  for (const RichRun& run : p.Runs)
    for (char c : run.Text) glyphs.push_back(Glyph{static_cast<uint8_t>(c), &run.Style});
  std::vector<Line> lines(1);
  static const RichStyle kDefault;
  // Gives a paragraph without any text a height, so it still shows as a blank line.
  lines[0].Height = fonts.LineHeight(p.Runs.empty() ? kDefault : p.Runs.back().Style);
  int32_t x = 0;
  auto newLine = [&] {
    lines.emplace_back();
    // An empty line keeps the height of the line before it. This needs finish to have run on that
    // line first, as every caller does.
    lines.back().Height = lines[lines.size() - 2].Height;
    x = 0;
  };
  auto finish = [&](Line& line) {
    int32_t w = 0;
    int32_t h = 0;
    for (const Glyph& g : line.Glyphs) {
      // The width ends at the last character that is not blank, so trailing blanks don't shift
      // centred or right-aligned text.
      if (g.Code != ' ' && g.Code != '\t') w = g.X + g.Width;
      h = std::max(h, fonts.LineHeight(*g.Style));
    }
    line.Width = w;
    if (h > 0) line.Height = h;
  };
  size_t i = 0;
  while (i < glyphs.size()) {
    if (glyphs[i].Code == '\n') {
      finish(lines.back());
      newLine();
      ++i;
      continue;
    }
    // A word and the blanks after it.
    size_t end = i;
    int32_t wordWidth = 0;
    while (end < glyphs.size() && glyphs[end].Code != ' ' && glyphs[end].Code != '\t' && glyphs[end].Code != '\n')
      wordWidth += fonts.Advance(*glyphs[end].Style, glyphs[end].Code), ++end;
    // With a width of 100 and x at 80, a word of 20 still fits and one of 21 wraps. At x = 0
    // wrapping would only leave an empty line behind.
    if (x > 0 && x + wordWidth > width) {
      finish(lines.back());
      newLine();
    }
    for (size_t k = i; k < end; ++k) {
      Glyph g = glyphs[k];
      g.Width = fonts.Advance(*g.Style, g.Code);
      // The test for x > 0 lets a character wider than the whole line stand alone on it.
      if (x > 0 && x + g.Width > width) {
        finish(lines.back());
        newLine();
      }
      g.X = x;
      x += g.Width;
      lines.back().Glyphs.push_back(g);
    }
    // Blanks stay on the line of the word before them even past the width; the next word then
    // wraps.
    while (end < glyphs.size() && (glyphs[end].Code == ' ' || glyphs[end].Code == '\t')) {
      Glyph g = glyphs[end++];
      g.X = x;
      // Tabs run to the next multiple of 48 from the line's start: at x = 50 the tab is 46 wide
      // and ends at 96.
      g.Width = g.Code == '\t' ? kTabWidth - x % kTabWidth : fonts.Advance(*g.Style, g.Code);
      x += g.Width;
      lines.back().Glyphs.push_back(g);
    }
    i = end;
  }
  finish(lines.back());
  return lines;
}

// The colour holds red in its lowest byte while the picture holds it in bits 16 to 23, so 0x0000FF
// at full coverage gives 0xFFFF0000. Adding 127 rounds the division to the nearest value.
uint32_t Blend(uint32_t under, int32_t color, uint8_t coverage) {
  const uint32_t r = static_cast<uint32_t>(color) & 0xFF, g = static_cast<uint32_t>(color) >> 8 & 0xFF,
                 b = static_cast<uint32_t>(color) >> 16 & 0xFF;
  auto mix = [coverage](uint32_t a, uint32_t c) { return (a * (255u - coverage) + c * coverage + 127u) / 255u; };
  return 0xFF000000u | mix(under >> 16 & 0xFF, r) << 16 | mix(under >> 8 & 0xFF, g) << 8 | mix(under & 0xFF, b);
}

// Keeps a coverage buffer the size of the picture that is all zero between glyphs. The picture
// must keep its size while the painter exists.
class Painter {
 public:
  Painter(TBitmap32& image, FontCache& fonts)
      : image_(image), fonts_(fonts), scratch_(static_cast<size_t>(image.Width()) * image.Height(), 0) {}

  void DrawLine(const Line& line, int32_t left, int32_t top) {
    for (const Glyph& g : line.Glyphs) {
      const int32_t h = fonts_.LineHeight(*g.Style);
      // Smaller text stands on the line's bottom with the larger.
      const int32_t y = top + line.Height - h;
      if (g.Code != ' ' && g.Code != '\t') DrawGlyph(g, left + g.X, y, h);
      // Blanks are underlined too, so the line runs on between words. For a height of 32 it starts
      // 4 pixels above the bottom and is 2 thick.
      if (g.Style->Underline) Underline(left + g.X, g.Width, y + h - std::max(1, h / 8), std::max(1, h / 16), *g.Style);
    }
  }

 private:
  void DrawGlyph(const Glyph& g, int32_t x, int32_t y, int32_t h) {
    GlyphRasterizer* font = fonts_.Get(*g.Style);
    if (font == nullptr) return;
    // Italic and bold ink may reach past the advance.
    const int32_t x0 = std::max(0, x - h), x1 = std::min(image_.Width(), x + g.Width + h);
    const int32_t y0 = std::max(0, y), y1 = std::min(image_.Height(), y + h);
    if (x0 >= x1 || y0 >= y1) return;
    font->Draw(g.Code, x, y, scratch_, image_.Width(), x0, y0, x1, y1);
    for (int32_t py = y0; py < y1; ++py)
      for (int32_t px = x0; px < x1; ++px) {
        uint8_t& c = scratch_[static_cast<size_t>(py) * image_.Width() + px];
        if (c == 0) continue;
        image_.At(px, py) = Blend(image_.At(px, py), g.Style->Color, c);
        // Resetting each used pixel keeps this glyph's coverage out of the next one without
        // clearing the whole buffer.
        c = 0;
      }
  }

  void Underline(int32_t x, int32_t w, int32_t y, int32_t thickness, const RichStyle& s) {
    for (int32_t py = std::max(0, y); py < std::min(image_.Height(), y + thickness); ++py)
      for (int32_t px = std::max(0, x); px < std::min(image_.Width(), x + w); ++px)
        image_.At(px, py) = Blend(0, s.Color, 255);
  }

  TBitmap32& image_;
  FontCache& fonts_;
  std::vector<uint8_t> scratch_;
};

// For a room of 200 and a width of 50, centring gives 75 and right alignment 150. A line wider
// than the room starts at the left.
int32_t AlignOffset(RichAlign align, int32_t room, int32_t width) {
  if (align == RichAlign::Center) return std::max(0, (room - width) / 2);
  if (align == RichAlign::Right) return std::max(0, room - width);
  return 0;
}

}  // namespace

TBitmap32 RenderRichText(const RichDocument& doc, int32_t width, int32_t height, int32_t background, int32_t scroll) {
  TBitmap32 image;
  // The product is taken in 64 bits, so large sizes can't overflow before they are compared with
  // the limit.
  if (width < 1 || height < 1 || static_cast<int64_t>(width) * height > kMaxBitmapPixels) return image;
  image.SetSize(width, height);
  const uint32_t fill = Blend(0, background, 255);
  std::fill(image.Pixels(), image.Pixels() + static_cast<size_t>(width) * height, fill);
  FontCache fonts;
  Painter painter(image, fonts);
  const int32_t room = std::max(1, width - 2 * kRichTextMargin);
  int32_t y = kRichTextMargin - scroll;
  for (const RichParagraph& p : doc.Paragraphs) {
    for (const Line& line : LayOut(p, room, fonts)) {
      // Later lines lie lower still, so nothing more can be visible.
      if (y >= height) return image;
      if (y + line.Height > 0) painter.DrawLine(line, kRichTextMargin + AlignOffset(p.Align, room, line.Width), y);
      y += line.Height;
    }
  }
  return image;
}

int32_t RichTextHeight(const RichDocument& doc, int32_t width) {
  FontCache fonts;
  const int32_t room = std::max(1, width - 2 * kRichTextMargin);
  // Summed in 64 bits and capped on return. A document without paragraphs measures 8, the two
  // margins.
  int64_t y = 2 * kRichTextMargin;
  for (const RichParagraph& p : doc.Paragraphs)
    for (const Line& line : LayOut(p, room, fonts)) y += line.Height;
  return static_cast<int32_t>(std::min<int64_t>(y, INT32_MAX));
}

}  // namespace vorlan
