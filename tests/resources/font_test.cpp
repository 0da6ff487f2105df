// Fonts: advances, the atlas layout and its two-pass alpha, sprite fonts,
// installed fonts, and the record.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "gamedata/game_data.h"
#include "gamedata/stream.h"
#include "resources/font.h"
#include "resources/sprite.h"
#include "resources/system_font.h"

namespace vorlan {
namespace {

// Glyphs whose ink is a solid block: A = 1, B from the table, C = 2.
class BlockRasterizer : public GlyphRasterizer {
 public:
  // ink gives the width of the solid block for a code. With abc false, Measure reports that there
  // are no ABC widths and Draw starts the block at the pen itself.
  BlockRasterizer(int32_t height, std::function<int32_t(uint8_t)> ink, bool abc = true)
      : height_(height), ink_(std::move(ink)), abc_(abc) {}
  int32_t LineHeight() override { return height_; }
  Metrics Measure(uint8_t code) override {
    Metrics m;
    m.HasAbc = abc_;
    m.A = 1;
    m.B = ink_(code);
    m.C = 2;
    // This equals A + B + C = 1 + ink + 2, so the advance is the same with or without ABC widths.
    m.TextWidth = ink_(code) + 3;
    return m;
  }
  // coverage holds one byte per pixel, width bytes to a row. The loops are clipped to cl, ct, cr
  // and cb, with the right and bottom edges excluded, so nothing is written outside that
  // rectangle.
  void Draw(uint8_t code, int32_t x, int32_t y, std::vector<uint8_t>& coverage, int32_t width, int32_t cl,
            int32_t ct, int32_t cr, int32_t cb) override {
    int32_t left = abc_ ? x + 1 : x;
    for (int32_t py = std::max(y, ct); py < std::min(y + height_, cb); ++py)
      for (int32_t px = std::max(left, cl); px < std::min(left + ink_(code), cr); ++px)
        coverage[size_t(py) * size_t(width) + size_t(px)] = 200;
  }

 private:
  int32_t height_;
  std::function<int32_t(uint8_t)> ink_;
  bool abc_;
};

TEST(FontAtlas, TwoPassAlpha) {
  // Each row agrees with the average of white_on_black and 255 - black_on_white, cut to a whole
  // number. Passes that complement each other keep their value: (200 + 200) / 2 = 200. Passes that
  // contradict each other end in the middle: (100 + 155) / 2 gives 127.
  const struct {
    int32_t white_on_black, black_on_white, want;
  } cases[] = {{255, 0, 255}, {0, 255, 0}, {200, 55, 200}, {0, 0, 127}, {255, 255, 127}, {100, 100, 127}};
  for (const auto& c : cases) EXPECT_EQ(AtlasAlpha(c.white_on_black, c.black_on_white), c.want);
}

TEST(FontAtlas, LayoutRowsAndWidths) {
  // A glyph takes ink + 2 columns, its cell of ink + 1 and a gap, and a row takes the line height
  // plus 1, here 11. In the first case code 65 has ink 5, so 66 starts at 7 and 67 at 7 + 8 = 15.
  const struct {
    const char* name;
    int32_t first, last;
    std::function<int32_t(uint8_t)> ink;
    // With ink 60 the step is 62, so two glyphs fit in a width of 128. Thirty of them would need
    // 15 rows, 165 high and taller than wide; at 256 four fit, which gives 8 rows and a height of
    // 88.
    int32_t width, height;
    // Cells to check: code, x, y.
    std::vector<std::array<int32_t, 3>> cells;
  } cases[] = {
      {"one row", 65, 70, [](uint8_t c) { return c - 60; }, 128, 11,
       {{65, 0, 0}, {66, 7, 0}, {67, 15, 0}, {70, 45, 0}}},
      {"a new row when the next glyph would reach the edge", 0, 4, [](uint8_t) { return 60; }, 128, 33,
       {{0, 0, 0}, {1, 62, 0}, {2, 0, 11}, {3, 62, 11}, {4, 0, 22}}},
      {"the width doubles while the atlas is taller than wide", 0, 29, [](uint8_t) { return 60; }, 256, 88,
       {{3, 186, 0}, {4, 0, 11}, {29, 62, 77}}},
      {"an empty range still has one row", 90, 80, [](uint8_t) { return 5; }, 128, 11, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BlockRasterizer r(10, c.ink);
    CFont f;
    ASSERT_TRUE(f.CreateAtlasFont(r, "Block", 12, false, false, c.first, c.last));
    EXPECT_EQ(f.AtlasWidth, c.width);
    EXPECT_EQ(f.AtlasHeight, c.height);
    EXPECT_EQ(f.Atlas.size(), size_t(c.width) * size_t(c.height));
    for (const auto& [code, x, y] : c.cells) {
      SCOPED_TRACE(code);
      EXPECT_EQ(f.GlyphX[size_t(code)], x);
      EXPECT_EQ(f.GlyphY[size_t(code)], y);
      EXPECT_EQ(f.GlyphWidth[size_t(code)], c.ink(uint8_t(code)) + 1);
      EXPECT_EQ(f.GlyphHeight[size_t(code)], 10);
      // The advance is A + B + C from the rasterizer, and the offset below is A alone.
      EXPECT_EQ(f.Advance[size_t(code)], 1 + c.ink(uint8_t(code)) + 2);
      EXPECT_EQ(f.Offset[size_t(code)], 1);
    }
  }
}

TEST(FontAtlas, InkLandsInItsCell) {
  BlockRasterizer r(4, [](uint8_t) { return 3; });
  CFont f;
  ASSERT_TRUE(f.CreateAtlasFont(r, "Block", 9, true, false, -20, 66));
  EXPECT_EQ(f.First, 0) << "the range is clamped";
  EXPECT_EQ(f.Last, 66);
  EXPECT_TRUE(f.Bold);
  // With ink 3 a glyph takes 5 columns, so 25 fit in a row of 128 and code 66 lies in the third
  // row. A mistake in wrapping or row height would therefore move it.
  size_t c = 66;
  auto at = [&](int32_t x, int32_t y) { return f.Atlas[size_t(y) * size_t(f.AtlasWidth) + size_t(x)]; };
  // The pen stands at GlyphX - Offset, so the ink starts at GlyphX.
  EXPECT_EQ(at(f.GlyphX[c], f.GlyphY[c]), 200);
  // The ink is 3 wide and 4 high, so this is its last pixel. The rasterizer's coverage of 200 has
  // to come through both passes unchanged.
  EXPECT_EQ(at(f.GlyphX[c] + 2, f.GlyphY[c] + 3), 200);
  EXPECT_EQ(at(f.GlyphX[c] + 3, f.GlyphY[c]), 0) << "the cell's spare column";
  EXPECT_EQ(at(f.GlyphX[c], f.GlyphY[c] + 4), 0) << "the gap between rows";
}

TEST(FontAtlas, WithoutAbcWidthsItalicCellsAreWider) {
  BlockRasterizer r(10, [](uint8_t) { return 4; }, false);
  CFont f;
  ASSERT_TRUE(f.CreateAtlasFont(r, "Plain", 12, false, true, 65, 65));
  // Without ABC widths the cell is built on TextWidth, 4 + 3 = 7. Half the line height, 10 / 2 =
  // 5, leaves room for the slant, and the total is 14.
  EXPECT_EQ(f.GlyphWidth[65], 7 + 1 + 10 / 2 + 1);
  EXPECT_EQ(f.Advance[65], 7);
  EXPECT_EQ(f.Offset[65], 0);
}

TEST(FontAtlas, HugeGlyphsAreRefused) {
  // 256 glyphs of 3000 by 3000 would need about 2.3 billion pixels. The call has to refuse before
  // it changes the font, which the kept name shows.
  BlockRasterizer r(3000, [](uint8_t) { return 3000; });
  CFont f;
  f.FontName = "kept";
  EXPECT_FALSE(f.CreateAtlasFont(r, "Huge", 2000, false, false, 0, 255));
  EXPECT_EQ(f.FontName, "kept");
}

TEST(FontAdvance, OutsideTheRange) {
  CFont f;
  // Adding 1000 to the code makes each result show which entry was used: 1032 can only be the
  // entry of the space.
  for (size_t c = 0; c < 256; ++c) f.Advance[c] = int32_t(c) + 1000;
  const struct {
    // A code outside the range takes the advance of the space if the range contains 32, and that
    // of First otherwise. Codes such as -7 and 300 must take this path too, since the table has
    // only 256 entries.
    int32_t first, last, c, want;
  } cases[] = {
      {32, 127, 65, 1065},   // inside
      {32, 127, 10, 1032},   // below: the space
      {32, 127, 200, 1032},  // above: the space
      {48, 57, 65, 1048},    // no space in the range: the first
      {48, 57, 32, 1048},
      {48, 57, -7, 1048},
      {0, 255, 300, 1032},
      {0, 255, 255, 1255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.c);
    f.First = c.first;
    f.Last = c.last;
    EXPECT_EQ(f.AdvanceOf(c.c), c.want);
  }
}

TEST(FontSprite, MetricsFromTheImages) {
  CSprite sprite;
  for (int i = 0; i < 10; ++i) {
    TBitmap32 image(12, 5);
    // The ink covers columns 3 to 8 of one row, so its edges differ from those of the 12-wide
    // image and the two ways of measuring can be told apart.
    for (int32_t x = 3; x <= 8; ++x) image.At(x, 2) = 0xFF000000u;
    sprite.Images.push_back(image);
  }
  CFont f;
  f.CreateSpriteFont(&sprite, 4, 250, true, 2);
  EXPECT_EQ(f.SpriteIndex, 4);
  EXPECT_EQ(f.First, 250);
  EXPECT_EQ(f.Last, 255) << "10 images from 250 stop at 255";
  // Proportional width is the distance between the ink's edges, 8 - 3 = 5, plus the separation of
  // 2. The offset of -3 moves the ink's left edge to the pen.
  EXPECT_EQ(f.Advance[250], 5 + 2);
  EXPECT_EQ(f.Offset[250], -3);
  EXPECT_EQ(f.GlyphHeight[255], 5);
  EXPECT_FALSE(f.WantsTexture());

  // The first code is raised from -9 to 0, and ten images then end at 9. Without proportional
  // widths the full image width of 12 counts, and the offset is 0.
  f.CreateSpriteFont(&sprite, 4, -9, false, 1);
  EXPECT_EQ(f.First, 0);
  EXPECT_EQ(f.Last, 9);
  EXPECT_EQ(f.Advance[3], 12 + 1);
  EXPECT_EQ(f.Offset[3], 0);

  // A null sprite leaves the font as constructed: no sprite index and the default range.
  CFont untouched;
  untouched.CreateSpriteFont(nullptr, 7, 40, true, 0);
  EXPECT_EQ(untouched.SpriteIndex, -1);
  EXPECT_EQ(untouched.First, 32);
  EXPECT_EQ(untouched.Last, 128);
}

TEST(FontSystem, RendersAnInstalledFamily) {
  SystemFontMatch match;
  std::unique_ptr<GlyphRasterizer> r = OpenSystemFont("Arial", 12, false, false, &match);
  ASSERT_TRUE(r) << "an installed font (fonts-liberation2) is needed";
  EXPECT_FALSE(match.File.empty());
  CFont f;
  ASSERT_TRUE(f.CreateAtlasFont(*r, "Arial", 12, false, false, 32, 127));
  EXPECT_TRUE(f.WantsTexture());
  EXPECT_LE(f.AtlasHeight, f.AtlasWidth);
  EXPECT_GT(f.GlyphHeight['A'], 10);
  EXPECT_GT(f.Advance[' '], 0);
  EXPECT_LT(f.Advance['i'], f.Advance['W']);
  // The ink of "W" is in its cell.
  int ink = 0;
  // Counting the pixels above half strength shows that "W" was drawn inside its own cell, without
  // tying the test to the exact shape in whichever font was found.
  for (int32_t y = f.GlyphY['W']; y < f.GlyphY['W'] + f.GlyphHeight['W']; ++y)
    for (int32_t x = f.GlyphX['W']; x < f.GlyphX['W'] + f.GlyphWidth['W']; ++x)
      ink += f.Atlas[size_t(y) * size_t(f.AtlasWidth) + size_t(x)] > 128;
  EXPECT_GT(ink, 10);

  std::unique_ptr<GlyphRasterizer> bold = OpenSystemFont("Arial", 12, true, false);
  ASSERT_TRUE(bold);
  CFont fb;
  ASSERT_TRUE(fb.CreateAtlasFont(*bold, "Arial", 12, true, false, 87, 87));
  // Equality is allowed, because a bold face may have the same advance as the regular one.
  EXPECT_GE(fb.Advance['W'], f.Advance['W']);
  // A name that is not installed still finds a font.
  EXPECT_TRUE(OpenSystemFont("No Such Family \xE9", 10, false, true));
}

// The values stray from the usual on purpose: a name byte above 127, a negative advance, and an
// offset at 255, outside First to Last. The record must therefore carry the tables whole and not
// just the range in use.
CFont SampleFont() {
  CFont f;
  f.FontName = "Caf\xE9";
  f.Size = 14;
  f.Italic = true;
  f.First = 40;
  f.Last = 41;
  f.GlyphX[40] = 3;
  f.Advance[41] = -2;
  f.Offset[255] = 9;
  f.AtlasWidth = 3;
  f.AtlasHeight = 2;
  f.Atlas = {1, 2, 3, 4, 5, 6};
  return f;
}

TEST(FontRecord, RoundTripAndBrokenRecords) {
  CStream s;
  WriteFont(s, SampleFont());
  s.SetPosition(0);
  CFont got;
  // Texture is not part of the record, so reading must leave this value alone.
  got.Texture = 5;
  ASSERT_TRUE(ReadFont(s, got));
  EXPECT_TRUE(got.SameContent(SampleFont()));
  EXPECT_EQ(got.Texture, 5);
  EXPECT_EQ(s.Remaining(), 0u);

  // The defaults describe a record that loads, with a 2 by 2 atlas and its 4 bytes. Each bad case
  // then spoils one aspect of it.
  struct Parts {
    int32_t version = 800, first = 32, last = 127, width = 2, height = 2;
    size_t atlas_bytes = 4;
    bool whole = true;
  };
  auto record = [](const Parts& p) {
    CStream r;
    r.WriteInteger(p.version);
    r.WriteString("f");
    r.WriteInteger(12);
    r.WriteBoolean(false);
    r.WriteBoolean(false);
    r.WriteInteger(p.first);
    r.WriteInteger(p.last);
    // Six tables of 256 integers each: position, size, advance and offset for each code, whatever
    // the range.
    for (int i = 0; i < 256 * 6; ++i) r.WriteInteger(1);
    if (p.whole) {
      r.WriteInteger(p.width);
      r.WriteInteger(p.height);
      r.WriteBlock(CStream(std::vector<uint8_t>(p.atlas_bytes, 7)));
    }
    r.SetPosition(0);
    return r;
  };
  // The negative sides multiply to 4, which matches the 4 atlas bytes, so only a check on the sign
  // can catch them. The 1000 by 1000 atlas claims a million bytes where 4 follow.
  const struct {
    const char* name;
    std::function<void(Parts&)> change;
  } bad[] = {
      {"version", [](Parts& p) { p.version = 700; }},
      {"first below 0", [](Parts& p) { p.first = -1; }},
      {"first above 255", [](Parts& p) { p.first = 256; }},
      {"last above 255", [](Parts& p) { p.last = 1000; }},
      {"negative atlas side", [](Parts& p) { p.width = -2; p.height = -2; }},
      {"atlas bytes missing", [](Parts& p) { p.width = 1000; p.height = 1000; }},
      {"record cut short", [](Parts& p) { p.whole = false; }},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.name);
    Parts p;
    c.change(p);
    CStream r = record(p);
    CFont kept = SampleFont();
    EXPECT_FALSE(ReadFont(r, kept));
    EXPECT_TRUE(kept.SameContent(SampleFont()));
  }
  // A range with first above last is empty but harmless; it loads.
  Parts empty_range;
  empty_range.first = 90;
  empty_range.last = 80;
  CStream r = record(empty_range);
  EXPECT_TRUE(ReadFont(r, got));
}

TEST(FontRecord, ABrokenFontFailsTheGameLoad) {
  GameData game;
  game.Fonts.Resize(1);
  auto font = std::make_unique<CFont>(SampleFont());
  // The writer stores 300 as it stands, and ReadFont refuses a last code above 255. The rest of
  // the game has a room and an order that lists it, which leaves the font as the one bad part.
  font->Last = 300;
  game.Fonts.Set(0, "fnt", std::move(font));
  game.Rooms.Resize(1);
  game.Rooms.Set(0, "r", std::make_unique<CRoom>());
  game.RoomOrder = {0};
  CStream file;
  WriteGameFile(file, game, 1);
  file.SetPosition(0);
  // ReadGameHeader starts after the magic number, so the number has to be read here first.
  ASSERT_EQ(file.ReadInteger(), kGameMagic);
  std::string message;
  LoadObserver observer;
  observer.Message = [&](const std::string& m) { message = m; };
  GameData loaded;
  EXPECT_FALSE(ReadGameHeader(file, loaded, observer));
  EXPECT_EQ(message, "Error: Error in resource data.");
}

}  // namespace
}  // namespace vorlan
