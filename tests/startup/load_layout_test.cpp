/*
 * Checks the arithmetic of the loading screen and the title taken from a path, without opening a
 * window. ComputeLoadLayout turns settings and a screen size into rectangles and flags, and
 * FullBarWidth scales the filled part of the bar. For the label, BlockFont supplies predictable
 * glyphs to LabelCoverage, and Picture turns the resulting bytes into text that can be compared by
 * eye.
 */
#include <gtest/gtest.h>

#include "startup/load_window.h"
#include "startup/startup.h"

namespace vorlan {
namespace {

TEST(LoadLayout, DesignSizeWithoutImageAndCentred) {
  GameSettings s;
  s.ShowProgressBar = true;
  // Odd screen sizes show that centring rounds down: vertically (769 - 92) / 2 is 338.5 and gives
  // 338.
  LoadLayout l = ComputeLoadLayout(s, false, 1025, 769);
  EXPECT_EQ(l.Width, 332);
  EXPECT_EQ(l.Height, 92);
  EXPECT_EQ(l.Left, 346);  // (1025 - 332) div 2
  EXPECT_EQ(l.Top, 338);
  // The bar keeps 24 pixels free on both sides, 332 - 48 = 284, and starts 32 above the bottom, 92
  // - 32 = 60.
  EXPECT_EQ(l.EmptyBar, (Rect{24, 60, 284, 16}));
  EXPECT_EQ(l.Label, (Rect{32, 60, 273, 17}));
  EXPECT_TRUE(l.BarsVisible);
  EXPECT_FALSE(l.LabelVisible);
}

TEST(LoadLayout, VisibilityFollowsTheSettings) {
  // The label needs both the bar and debug mode, so debug alone shows nothing.
  struct Case {
    bool bar, debug, bars_visible, label_visible;
  } cases[] = {
      {false, true, false, false},
      {true, true, true, true},
      {true, false, true, false},
      {false, false, false, false},
  };
  for (const auto& c : cases) {
    GameSettings s;
    s.ShowProgressBar = c.bar;
    LoadLayout l = ComputeLoadLayout(s, c.debug, 800, 600);
    EXPECT_EQ(l.BarsVisible, c.bars_visible);
    EXPECT_EQ(l.LabelVisible, c.label_visible);
  }
}

TEST(LoadLayout, ImageSizeAlphaAndBarWidth) {
  GameSettings s;
  s.LoadingImage = TBitmap32(200, 50);
  s.LoadAlpha = 255;
  LoadLayout l = ComputeLoadLayout(s, false, 100, 100);
  EXPECT_EQ(l.Width, 200);
  EXPECT_EQ(l.Left, -50);  // wider than the screen: centring goes negative
  // The same margins apply to an image: 200 - 48 = 152 wide, and 50 - 32 = 18 from the top.
  EXPECT_EQ(l.EmptyBar, (Rect{24, 18, 152, 16}));
  EXPECT_FALSE(l.Translucent);
  s.LoadAlpha = 254;
  EXPECT_TRUE(ComputeLoadLayout(s, false, 100, 100).Translucent);

  struct Case {
    // Halves round to the even number: 50% of 5 is 2.5 and gives 2, 30% is 1.5 and also gives 2,
    // 70% is 3.5 and gives 4. Plain truncation would fail on the last two.
    int percent, empty, width;
  } widths[] = {{0, 284, 0}, {100, 284, 284}, {50, 5, 2}, {30, 5, 2}, {10, 5, 0}, {70, 5, 4}, {49, 284, 139}};
  for (const auto& w : widths) EXPECT_EQ(FullBarWidth(w.percent, w.empty), w.width) << w.percent << " " << w.empty;
}

// Glyphs as solid blocks: 3 wide, the line's height tall, 4 apart; '!'
// has a space of 1 before its ink and moves the pen 3.
class BlockFont : public GlyphRasterizer {
 public:
  explicit BlockFont(int32_t height) : height_(height) {}
  int32_t LineHeight() override { return height_; }
  // The two kinds of metrics advance the pen differently: '!' by A + B + C = 3, other codes by
  // TextWidth = 4.
  Metrics Measure(uint8_t code) override {
    Metrics m;
    if (code == '!') {
      m.HasAbc = true;
      m.A = 1;
      m.B = 1;
      m.C = 1;
    } else {
      m.TextWidth = 4;
    }
    return m;
  }
  // The clip's right and bottom edges are exclusive. Testing it before the write keeps a negative
  // y, as with a line taller than the label, from indexing outside the buffer.
  void Draw(uint8_t code, int32_t x, int32_t y, std::vector<uint8_t>& coverage, int32_t width, int32_t clip_left,
            int32_t clip_top, int32_t clip_right, int32_t clip_bottom) override {
    const int32_t left = code == '!' ? x + 1 : x, ink = code == '!' ? 1 : 3;
    for (int32_t yy = y; yy < y + height_; ++yy)
      for (int32_t xx = left; xx < left + ink; ++xx)
        if (xx >= clip_left && xx < clip_right && yy >= clip_top && yy < clip_bottom)
          coverage[static_cast<size_t>(yy) * width + xx] = 255;
  }

 private:
  int32_t height_;
};

// '#' where a pixel is covered, '.' elsewhere, rows joined by '|'.
std::string Picture(const std::vector<uint8_t>& coverage, int width) {
  std::string out;
  for (size_t i = 0; i < coverage.size(); ++i) {
    if (i > 0 && i % static_cast<size_t>(width) == 0) out += '|';
    out += coverage[i] != 0 ? '#' : '.';
  }
  return out;
}

TEST(LoadLabel, StepTextIsOneLineCentredVerticallyAndCut) {
  struct Case {
    const char* what;
    int32_t lineHeight;
    std::string text;
    int width, height;
    std::string picture;
  };
  // In "a!a" the pen goes 0, 4, 7, so the ink covers columns 0 to 2, 5, and 7 to 9. With a line of
  // 2 in a height of 5, the 3 spare rows split into 1 above and 2 below.
  const Case cases[] = {
      {"centred in the label", 2, "ab", 9, 4, ".........|###.###..|###.###..|........."},
      {"odd room puts the extra row below", 2, "a", 4, 5, "....|###.|###.|....|...."},
      {"space before the ink counts", 1, "a!a", 12, 1, "###..#.###.."},
      {"cut at the right edge", 1, "abcd", 10, 1, "###.###.##"},
      {"a line taller than the label is cut evenly", 5, "a", 3, 3, "###|###|###"},
      {"nothing to show", 1, "", 3, 1, "..."},
  };
  for (const Case& c : cases) {
    BlockFont font(c.lineHeight);
    EXPECT_EQ(Picture(LabelCoverage(font, c.text, c.width, c.height), c.width), c.picture) << c.what;
  }
  BlockFont font(1);
  EXPECT_TRUE(LabelCoverage(font, "a", 0, 5).empty());
}

// Both kinds of slash end the folder part, only the last dot starts the extension, and a leading
// dot does not count as one.
TEST(Startup, TitleIsTheFileNameWithoutExtension) {
  EXPECT_EQ(TitleFromPath("/a/b/My Game.exe"), "My Game");
  EXPECT_EQ(TitleFromPath("C:\\games\\x.y.exe"), "x.y");
  EXPECT_EQ(TitleFromPath("plain"), "plain");
  EXPECT_EQ(TitleFromPath(".hidden"), ".hidden");
}

}  // namespace
}  // namespace vorlan
