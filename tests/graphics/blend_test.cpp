// Blend modes and alpha: a colour drawn over a known background.
#include "graphics/color.h"
#include "graphics/gfx_fixture.h"

namespace vorlan::testing_gfx {
namespace {

// Colour values are B G R with red in the low byte; expectations are RGB.
constexpr int32_t Col(int r, int g, int b) { return r | (g << 8) | (b << 16); }

class BlendTest : public GfxTest {};

TEST_F(BlendTest, ModesAndFactorsOverTheBackBuffer) {
  VORLAN_NEED_GL();
  struct Case {
    const char* name;
    int32_t src, dest;  // blend factors; 0: use `mode`
    int32_t mode;
    int32_t background;
    int32_t colour;
    double alpha;
    uint32_t expected;  // 0xRRGGBB
  };
  const Case cases[] = {
      {"normal, half alpha", 0, 0, 0, Col(0, 0, 255), Col(255, 0, 0), 0.5, 0x80007F},
      {"normal, opaque", 0, 0, 0, Col(0, 0, 255), Col(10, 20, 30), 1.0, 0x0A141E},
      {"normal, invisible", 0, 0, 0, Col(0, 0, 255), Col(255, 0, 0), 0.0, 0x0000FF},
      {"add", 0, 0, 1, Col(100, 100, 100), Col(100, 50, 0), 1.0, 0xC89664},
      {"add saturates", 0, 0, 1, Col(200, 200, 200), Col(100, 100, 100), 1.0, 0xFFFFFF},
      {"add, half alpha", 0, 0, 1, Col(100, 100, 100), Col(100, 50, 0), 0.5, 0x967D64},
      // max: src x alpha + dest x (1 - src colour)
      {"max", 0, 0, 2, Col(200, 200, 200), Col(255, 128, 0), 1.0, 0xFFE4C8},
      // subtract: dest x (1 - src colour)
      {"subtract", 0, 0, 3, Col(200, 200, 200), Col(255, 128, 0), 1.0, 0x0064C8},
      {"unknown mode is normal", 0, 0, 17, Col(0, 0, 255), Col(255, 0, 0), 0.5, 0x80007F},
      // The back buffer has no alpha of its own: destination alpha is 1.
      {"dest alpha, zero", 7, 1, 0, Col(0, 0, 255), Col(255, 0, 0), 0.25, 0xFF0000},
      {"zero, inv dest alpha", 1, 8, 0, Col(0, 0, 255), Col(255, 0, 0), 0.25, 0x000000},
      {"one, one", 2, 2, 0, Col(10, 20, 30), Col(1, 2, 3), 0.1, 0x0B1621},
      {"dest colour, zero (multiply)", 9, 1, 0, Col(128, 255, 0), Col(255, 128, 255), 1.0, 0x808000},
      {"src colour, zero", 3, 1, 0, Col(0, 0, 0), Col(128, 128, 128), 1.0, 0x404040},
      {"inv dest colour, zero", 10, 1, 0, Col(255, 0, 128), Col(255, 255, 255), 1.0, 0x00FF7F},
  };
  for (const Case& c : cases) {
    g->Draw.SetBlendMode(0);
    g->Draw.Clear(c.background, 1);
    if (c.src != 0)
      g->Draw.SetBlendModeExt(c.src, c.dest);
    else
      g->Draw.SetBlendMode(c.mode);
    g->Draw.SetAlpha(c.alpha);
    g->Draw.SetColor(c.colour);
    g->Draw.FilledRect(0, 0, 10, 10, g->Draw.DrawColor);
    const uint32_t got = Pixel(5, 5);
    EXPECT_TRUE(Near(got, 0xFF000000u | c.expected, 1)) << c.name << ": got " << std::hex << got;
  }
}

TEST_F(BlendTest, ScreenAlphaStaysOpaque) {
  VORLAN_NEED_GL();
  // Clearing with a transparent colour still leaves an opaque screen.
  g->Draw.Clear(Col(1, 2, 3), 0.0);
  EXPECT_EQ(Pixel(0, 0), 0xFF010203u);
}

TEST_F(BlendTest, ColourAndAlphaState) {
  VORLAN_NEED_GL();
  CDraw& d = g->Draw;
  d.SetColor(Col(1, 2, 3));
  EXPECT_EQ(d.GetColor(), Col(1, 2, 3));
  EXPECT_EQ(d.DrawColor, 0xFF010203u);
  d.SetAlpha(0.5);
  EXPECT_EQ(d.DrawColor, 0x80010203u);  // round(127.5) = 128
  d.SetAlpha(7);
  EXPECT_EQ(d.DrawAlpha, 1.0);
  d.SetAlpha(-1);
  EXPECT_EQ(d.DrawAlpha, 0.0);
  EXPECT_EQ(d.DrawColor >> 24, 0u);
  d.SetColor(Col(9, 9, 9));  // keeps the current alpha
  EXPECT_EQ(d.DrawColor, 0x00090909u);
}

TEST_F(BlendTest, ClearCoversOnlyTheViewport) {
  VORLAN_NEED_GL();
  g->Screen.SetDrawViewport(10, 10, 5, 5);
  g->Draw.Clear(Col(255, 255, 255), 1);
  g->Screen.SetDrawViewport(0, 0, 640, 480);
  EXPECT_EQ(Rgb(9, 9), 0u);
  EXPECT_EQ(Rgb(10, 10), 0xFFFFFFu);
  EXPECT_EQ(Rgb(14, 14), 0xFFFFFFu);
  EXPECT_EQ(Rgb(15, 15), 0u);
}

TEST_F(BlendTest, ViewsMapRoomCoordinatesOntoTheirPort) {
  VORLAN_NEED_GL();
  // A 100 x 100 room rectangle from (1000, 1000) shown twice as large in a
  // port at (20, 20).
  g->Screen.SetDrawViewport(20, 20, 200, 200);
  g->Screen.SetViewProjection(1000, 1000, 100, 100, 0);
  g->Draw.FilledRect(1010, 1010, 1019.5, 1019.5, 0xFFFFFFFFu);
  g->Screen.SetDrawViewport(0, 0, 640, 480);
  g->Screen.SetViewProjection(0, 0, 640, 480, 0);
  // Room x 1010 is port pixel 20 + 20 = 40; 1019.5 is 59.
  EXPECT_EQ(Rgb(39, 45), 0u);
  EXPECT_NE(Rgb(40, 45), 0u);
  EXPECT_NE(Rgb(58, 45), 0u);
  EXPECT_EQ(Rgb(60, 45), 0u);
}

TEST_F(BlendTest, TurnedViewsTurnThePictureClockwise) {
  VORLAN_NEED_GL();
  // A view angle of 90: what lies right of the view's centre shows above it.
  g->Screen.SetViewProjection(0, 0, 640, 480, 90);
  g->Draw.FilledRect(330, 238, 340, 242, 0xFFFFFFFFu);
  g->Screen.SetViewProjection(0, 0, 640, 480, 0);
  EXPECT_NE(Rgb(320, 225), 0u) << Mask(300, 200, 40, 60);
  EXPECT_EQ(Rgb(330, 240), 0u);
}

}  // namespace
}  // namespace vorlan::testing_gfx
