// The game window's layout under the region, scale and full-screen
// setters (headless window), and sprites drawn through their textures.
#include "graphics/gfx_fixture.h"
#include "graphics/resource_pictures.h"
#include "resources/sprite.h"

namespace vorlan::testing_gfx {
namespace {

class WindowTest : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    if (g == nullptr) return;
    Display& d = g->Screen;
    d.SetFullScreen(false);
    d.SetRegionScale(1, false);
    d.SetRegionSize(640, 480, false);
    d.SetRectangle(100, 50, 640, 480);
  }
  void TearDown() override {
    if (g == nullptr) return;
    g->Screen.SetFullScreen(false);
    g->Screen.SetRegionScale(1, false);
    g->Screen.SetRegionSize(640, 480, true);
  }
};

TEST_F(WindowTest, RegionScaleEnlargesOrFitsTheWindow) {
  VORLAN_NEED_GL();
  Display& d = g->Screen;
  d.SetRegionSize(200, 100, false);
  d.SetSize(300, 150);
  // Scale 2 without adapting: the window grows to at least twice the region.
  d.SetRegionScale(2, false);
  EXPECT_EQ(d.ClientWidth(), 400);
  EXPECT_EQ(d.ClientHeight(), 200);
  // A larger window stays as it is without adapting...
  d.SetSize(500, 300);
  d.SetRegionScale(2, false);
  EXPECT_EQ(d.ClientWidth(), 500);
  EXPECT_EQ(d.ClientHeight(), 300);
  // ...and takes exactly the scaled size when adapting.
  d.SetRegionScale(2, true);
  EXPECT_EQ(d.ClientWidth(), 400);
  EXPECT_EQ(d.ClientHeight(), 200);
  // Sizes below the scaled region are raised.
  d.SetSize(10, 10);
  EXPECT_EQ(d.ClientWidth(), 400);
  EXPECT_EQ(d.ClientHeight(), 200);
  // Stretching: any size goes, and the region covers the client area.
  d.SetRegionScale(0, false);
  d.SetSize(123, 45);
  EXPECT_EQ(d.ClientWidth(), 123);
  const RRegionRect r = d.GetRegionRect();
  EXPECT_EQ(r, (RRegionRect{0, 0, 123, 45}));
}

TEST_F(WindowTest, FullScreenRestoresTheWindowedRectangle) {
  VORLAN_NEED_GL();
  Display& d = g->Screen;
  d.SetRectangle(30, 40, 700, 500);
  const int32_t surface = g->Surfaces.CreateSurface(8, 8);
  d.SetFullScreen(true);
  EXPECT_TRUE(d.IsFullScreen);
  EXPECT_EQ(d.ClientWidth(), d.ScreenWidth());
  EXPECT_EQ(d.ClientHeight(), d.ScreenHeight());
  EXPECT_FALSE(g->Surfaces.Exists(surface)) << "switching the window mode loses surfaces";
  // Setters while in full screen only change what is remembered.
  d.SetFullScreen(true);  // same value: nothing happens
  EXPECT_TRUE(d.IsFullScreen);
  d.SetFullScreen(false);
  EXPECT_EQ(d.ClientX(), 30);
  EXPECT_EQ(d.ClientY(), 40);
  EXPECT_EQ(d.ClientWidth(), 700);
  EXPECT_EQ(d.ClientHeight(), 500);
}

TEST_F(WindowTest, DefaultAndCentreUseTheScreen) {
  VORLAN_NEED_GL();
  Display& d = g->Screen;
  d.SetRegionSize(300, 200, false);
  d.SetRegionScale(2, false);
  d.Default();
  EXPECT_EQ(d.ClientWidth(), 600);
  EXPECT_EQ(d.ClientHeight(), 400);
  EXPECT_EQ(d.ClientX(), (d.ScreenWidth() - 600) / 2);
  EXPECT_EQ(d.ClientY(), (d.ScreenHeight() - 400) / 2);
  d.SetPosition(0, 0);
  d.Center();
  EXPECT_EQ(d.ClientX(), (d.ScreenWidth() - 600) / 2);
}

TEST_F(WindowTest, CaptionsReachTheSystemInItsEncoding) {
  VORLAN_NEED_GL();
  Display& d = g->Screen;
  ASSERT_NE(d.Window(), nullptr);
  // Windows-1252 in the game, UTF-8 for the system.
  d.SetCaption("Caf\xe9 \x80");
  EXPECT_EQ(d.Caption(), "Caf\xe9 \x80");
  EXPECT_EQ(d.Window()->SystemCaption(), "Caf\xc3\xa9 \xe2\x82\xac");
  d.SetCaption("");
  EXPECT_EQ(d.Window()->SystemCaption(), "");
}

TEST_F(WindowTest, PresentingKeepsTheDrawingState) {
  VORLAN_NEED_GL();
  // Presenting scales the region into the window and must leave the
  // drawing target, viewport and blending as they were.
  g->Screen.SetRegionScale(-1, false);
  g->Screen.SetSize(900, 500);
  g->Draw.SetBlendMode(1);
  EXPECT_TRUE(g->Screen.EndFrame());
  EXPECT_TRUE(g->Screen.BeginFrame());
  g->Draw.Clear(0x101010, 1);
  g->Draw.FilledRect(0, 0, 3, 3, 0xFF202020u);
  EXPECT_EQ(Rgb(1, 1), 0x303030u);
  EXPECT_EQ(Rgb(5, 5), 0x101010u);
}

TEST_F(WindowTest, SpritesDrawAtTheirOriginAndPickTheirSubImage) {
  VORLAN_NEED_GL();
  CSprite sprite;
  for (uint32_t colour : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}) {
    TBitmap32 image(4, 4);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) image.At(x, y) = colour;
    sprite.Images.push_back(image);
  }
  sprite.XOrigin = 2;
  sprite.YOrigin = 1;
  MakeSpriteTextures(g->Textures, sprite);
  ASSERT_EQ(sprite.Textures.size(), 3u);
  struct Case {
    int64_t subimage;
    uint32_t colour;
  };
  for (const Case& c : {Case{0, 0xFFFF0000u}, Case{7, 0xFF00FF00u}, Case{-1, 0xFF0000FFu}}) {
    g->Draw.Clear(0, 1);
    SpriteDraw(g->Draw, sprite, c.subimage, 50, 50);
    EXPECT_EQ(Pixel(48, 49), c.colour) << c.subimage;
    EXPECT_EQ(Pixel(51, 52), c.colour) << c.subimage;
    EXPECT_EQ(Rgb(47, 49), 0u) << c.subimage;
    EXPECT_EQ(Rgb(48, 48), 0u) << c.subimage;
  }
  // Scaled by 2 about the origin, tinted green-free.
  g->Draw.Clear(0, 1);
  SpriteDrawExt(g->Draw, sprite, 0, 50, 50, 2, 2, 0, 255 | (0 << 8) | (255 << 16), 1);
  EXPECT_EQ(Pixel(46, 48), 0xFFFF0000u);
  EXPECT_EQ(Pixel(53, 55), 0xFFFF0000u);
  EXPECT_EQ(Rgb(54, 55), 0u);
  FreeSpriteTextures(g->Textures, sprite);
  EXPECT_EQ(sprite.Textures[0], -1);
  // No images: nothing to draw, no texture.
  CSprite empty;
  MakeSpriteTextures(g->Textures, empty);
  EXPECT_EQ(SpriteTexture(empty, 0), -1);
}

}  // namespace
}  // namespace vorlan::testing_gfx
