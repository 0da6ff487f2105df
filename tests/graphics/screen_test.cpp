// Reading the screen back: grabs, draw_getpixel, screen saves and
// screenshots; and user-built primitives.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "graphics/gfx_fixture.h"
#include "graphics/png_io.h"

namespace vorlan::testing_gfx {
namespace {

// Colours for drawing and reading back hold alpha in the top byte, then red, green and blue, so
// this is opaque red.
constexpr uint32_t kRed = 0xFFFF0000u;

// Deletes any file left under this name by an earlier run, so a later exists() or LoadPng can only
// see what the current test wrote. Removing a file that isn't there just fails, and the result is
// ignored.
std::string TempName(const std::string& leaf) {
  auto dir = std::filesystem::temp_directory_path() / "vorlan-gfx-tests";
  std::filesystem::create_directories(dir);
  std::string path = (dir / leaf).string();
  std::remove(path.c_str());
  return path;
}

// The string is cut to the count actually read, so a short or missing file gives a shorter or
// empty string and the caller's comparison fails cleanly.
std::string FirstBytes(const std::string& path, size_t n) {
  std::ifstream f(path, std::ios::binary);
  std::string s(n, '\0');
  f.read(s.data(), static_cast<std::streamsize>(n));
  s.resize(static_cast<size_t>(f.gcount()));
  return s;
}

class ScreenTest : public GfxTest {};

TEST_F(ScreenTest, GrabsAreClippedToTheDrawingArea) {
  VORLAN_NEED_GL();
  g->Screen.SetDrawingSize(100, 80);
  struct Case {
    int32_t x, y, w, h;
    int32_t gotW, gotH;  // 0: nothing
  };
  // Only the right and bottom edges shorten a grab: from (90, 70) in a 100 x 80 area, 50 x 50
  // becomes 10 x 10. A start left of or above the area keeps its full size, as the 20 x 20 grab
  // from (-10, -10) shows. An empty size, or a start at or past the right edge, gives no grab.
  const Case cases[] = {
      {0, 0, 100, 80, 100, 80}, {90, 70, 50, 50, 10, 10}, {-10, -10, 20, 20, 20, 20},
      {100, 0, 5, 5, 0, 0},     {0, 0, 0, 5, 0, 0},       {200, 200, 10, 10, 0, 0},
  };
  for (const Case& c : cases) {
    auto grab = g->Screen.GrabRegion(c.x, c.y, c.w, c.h);
    if (c.gotW == 0) {
      EXPECT_FALSE(grab.has_value()) << c.x << "," << c.y;
    } else {
      ASSERT_TRUE(grab.has_value()) << c.x << "," << c.y;
      EXPECT_EQ(grab->Width(), c.gotW);
      EXPECT_EQ(grab->Height(), c.gotH);
    }
  }
}

TEST_F(ScreenTest, GetPixelGivesTheColourValue) {
  VORLAN_NEED_GL();
  g->Draw.FilledRect(5, 6, 5, 6, 0xFF102030u);  // R 0x10, G 0x20, B 0x30
  EXPECT_EQ(g->GetPixel(5, 6), 0x302010);       // red in the low byte
  // 5.6 must round up to 6 to hit the lit pixel; cutting off the fraction would read row 5, which
  // is dark.
  EXPECT_EQ(g->GetPixel(5.4, 5.6), 0x302010);   // rounded
  EXPECT_EQ(g->GetPixel(6, 6), 0);
  EXPECT_EQ(g->GetPixel(-1, 6), 0);  // outside: no colour rather than the edge's
  EXPECT_EQ(g->GetPixel(640, 6), 0);
  // Lights the corner pixel so that a read at (-3, -3) clamped to the edge would return white and
  // fail the next check.
  g->Draw.FilledRect(0, 0, 0, 0, 0xFFFFFFFFu);
  EXPECT_EQ(g->GetPixel(-3, -3), 0);
  // Through a view's mapping when room drawing offers one.
  g->RoomToPort = [](int32_t view, double x, double y, int32_t& px, int32_t& py) {
    // Returning false means that the hook has no mapping for this view.
    if (view != 2) return false;
    px = static_cast<int32_t>(x) - 100;
    py = static_cast<int32_t>(y) - 100;
    return true;
  };
  g->ViewCurrent = 2;
  // The hook takes 100 off each coordinate, so (105, 106) lands on the lit pixel (5, 6).
  EXPECT_EQ(g->GetPixel(105, 106), 0x302010);
  g->ViewCurrent = 0;
  EXPECT_EQ(g->GetPixel(105, 106), 0);
  g->RoomToPort = nullptr;
}

TEST_F(ScreenTest, ScreenSavesChooseTheFormatByExtension) {
  VORLAN_NEED_GL();
  g->Screen.SetDrawingSize(40, 30);
  g->Draw.FilledRect(2, 3, 2, 3, kRed);

  const std::string png = TempName("shot.PNG");
  // With true the whole drawing area is saved and the four zeros don't matter: the picture comes
  // back as 40 x 30. An empty result means no error. The upper-case extension still selects PNG.
  EXPECT_EQ(g->SaveScreen(png, true, 0, 0, 0, 0), "");
  TBitmap32 back;
  ASSERT_TRUE(LoadPng(png, back));
  EXPECT_EQ(back.Width(), 40);
  EXPECT_EQ(back.Height(), 30);
  EXPECT_EQ(back.At(2, 3), kRed);
  EXPECT_EQ(back.At(0, 0), 0xFF000000u);  // every pixel opaque

  const std::string jpg = TempName("shot.jpg");
  EXPECT_EQ(g->SaveScreen(jpg, true, 0, 0, 0, 0), "");
  // "BM" is the signature of a Windows bitmap: a .jpg name is accepted, but the contents are BMP.
  EXPECT_EQ(FirstBytes(jpg, 2), "BM");

  const std::string part = TempName("part.png");
  // The part is clipped like a grab: 40 - 30 = 10 wide and 30 - 25 = 5 high.
  EXPECT_EQ(g->SaveScreen(part, false, 30, 25, 50, 50), "");
  ASSERT_TRUE(LoadPng(part, back));
  EXPECT_EQ(back.Width(), 10);
  EXPECT_EQ(back.Height(), 5);

  const std::string outside = TempName("outside.png");
  // A region wholly outside the area is not an error, yet no file is written.
  EXPECT_EQ(g->SaveScreen(outside, false, 50, 50, 10, 10), "");
  EXPECT_FALSE(std::filesystem::exists(outside));

  EXPECT_EQ(g->SaveScreen("", true, 0, 0, 0, 0), "Trying to save screen to empty image file name.");

  // Set after the other saves, because from here on saving to a file is refused with a message.
  g->SecureMode = true;
  const std::string refused = TempName("refused.png");
  EXPECT_EQ(g->SaveScreen(refused, true, 0, 0, 0, 0), "In secure mode you cannot save screen to file " + refused);
  EXPECT_FALSE(std::filesystem::exists(refused));
}

TEST_F(ScreenTest, ScreenshotIsTheWholeDrawingArea) {
  VORLAN_NEED_GL();
  g->Screen.SetDrawingSize(64, 48);
  // This is the last pixel of a 64 x 48 area, so a picture one row or column short would lose it.
  g->Draw.FilledRect(63, 47, 63, 47, kRed);
  const std::string path = TempName("screenshot.png");
  ASSERT_TRUE(g->SaveScreenshot(path));
  TBitmap32 back;
  ASSERT_TRUE(LoadPng(path, back));
  EXPECT_EQ(back.Width(), 64);
  EXPECT_EQ(back.Height(), 48);
  EXPECT_EQ(back.At(63, 47), kRed);
  // The back buffer keeps its contents from frame to frame.
  EXPECT_TRUE(g->Screen.EndFrame());
  EXPECT_TRUE(g->Screen.BeginFrame());
  EXPECT_EQ(Pixel(63, 47), kRed);
}

class PrimitivesTest : public GfxTest {};

TEST_F(PrimitivesTest, KindsAndVertexCounts) {
  VORLAN_NEED_GL();
  struct Case {
    const char* name;
    int32_t kind;
    std::vector<std::pair<double, double>> points;
    std::vector<std::pair<int, int>> lit;
    std::vector<std::pair<int, int>> dark;
  };
  // The dark points show what must not be drawn. In the triangle list the fourth vertex starts no
  // triangle, and (8, 8) lies beyond the slanted side, as 8 + 8 > 10. In the strip the same point
  // is lit by the second triangle. The fan isn't closed from its last vertex back to its first rim
  // vertex, so (2, 6) stays dark.
  const Case cases[] = {
      {"points", 1, {{1, 1}, {3, 1}}, {{1, 1}, {3, 1}}, {{2, 1}}},
      {"line list drops the odd vertex", 2, {{0, 5}, {10, 5}, {0, 8}}, {{0, 5}, {9, 5}}, {{0, 8}}},
      {"line strip", 3, {{0, 5}, {10, 5}, {10, 15}}, {{5, 5}, {10, 10}}, {{5, 10}}},
      {"triangle list", 4, {{0, 0}, {10, 0}, {0, 10}, {20, 20}}, {{2, 2}}, {{8, 8}}},
      {"strip of two vertices", 5, {{0, 0}, {10, 0}}, {}, {{0, 0}, {5, 0}}},
      {"strip", 5, {{0, 0}, {10, 0}, {0, 10}, {10, 10}}, {{2, 2}, {8, 8}}, {}},
      {"fan", 6, {{5, 5}, {0, 0}, {10, 0}, {10, 10}}, {{6, 2}, {8, 6}}, {{2, 6}}},
      {"unknown kind", 7, {{0, 0}, {10, 0}, {0, 10}}, {}, {{2, 2}}},
  };
  for (const Case& c : cases) {
    g->Draw.Clear(0, 1);
    // A texture of -1 draws with the vertex colours alone.
    g->Draw.PrimitiveBegin(c.kind, -1);
    for (auto [x, y] : c.points) g->Draw.Vertex(x, y, 0xFFFFFFFFu, 0, 0);
    g->Draw.PrimitiveEnd();
    for (auto [x, y] : c.lit) EXPECT_NE(Rgb(x, y), 0u) << c.name << " " << x << "," << y;
    for (auto [x, y] : c.dark) EXPECT_EQ(Rgb(x, y), 0u) << c.name << " " << x << "," << y;
  }
}

TEST_F(PrimitivesTest, EndDrawsAgainAndTheBufferHoldsAtMost1001Vertices) {
  VORLAN_NEED_GL();
  g->Draw.PrimitiveBegin(1, -1);
  // Points are laid out 600 to a row from row 10, so vertex 1000 falls at x 1000 - 600 = 400, y
  // 11.
  for (int i = 0; i < 1001; ++i) g->Draw.Vertex(i % 600, 10 + i / 600, 0xFFFFFFFFu, 0, 0);
  g->Draw.Vertex(300, 50, 0xFFFFFFFFu, 0, 0);  // the 1002nd is ignored
  g->Draw.PrimitiveEnd();
  EXPECT_NE(Rgb(400, 11), 0u);  // vertex 1000
  EXPECT_EQ(Rgb(401, 11), 0u);
  EXPECT_EQ(Rgb(300, 50), 0u);
  g->Draw.Clear(0, 1);
  // Clear wipes the pixels but not the vertex buffer, and PrimitiveEnd leaves the buffer filled.
  g->Draw.PrimitiveEnd();  // same vertices once more
  EXPECT_NE(Rgb(400, 11), 0u);
}

TEST_F(PrimitivesTest, TexturedPrimitivesUseTheWholeTextureRange) {
  VORLAN_NEED_GL();
  TBitmap32 pic(2, 2);  // a 2 x 2 texture: u 0.5 is its middle
  pic.At(0, 0) = 0xFFFF0000u;
  pic.At(1, 0) = 0xFF00FF00u;
  pic.At(0, 1) = 0xFF0000FFu;
  pic.At(1, 1) = 0xFFFFFFFFu;
  const int32_t id = g->Textures.TextureFromBitmap(pic);
  // Without interpolation each pixel takes one texel's colour, which the exact comparisons below
  // rely on. The setting is passed on by ApplyDeviceStates, so that call comes before the drawing.
  g->Screen.States.Interpolation = false;
  g->Screen.ApplyDeviceStates();
  g->Draw.PrimitiveBegin(6, id);
  g->Draw.Vertex(0, 0, 0xFFFFFFFFu, 0, 0);
  g->Draw.Vertex(20, 0, 0xFFFFFFFFu, 1, 0);
  g->Draw.Vertex(20, 20, 0xFFFFFFFFu, 1, 1);
  g->Draw.Vertex(0, 20, 0xFFFFFFFFu, 0, 1);
  g->Draw.PrimitiveEnd();
  // The square is 20 pixels wide, so x 4 is at about u 0.2, in the left texel, and x 15 at about
  // 0.75, in the right one. Rows work the same way.
  EXPECT_EQ(Pixel(4, 4), 0xFFFF0000u);
  EXPECT_EQ(Pixel(15, 4), 0xFF00FF00u);
  EXPECT_EQ(Pixel(4, 15), 0xFF0000FFu);
  // An invalid texture draws the vertex colours.
  g->Draw.PrimitiveBegin(4, 4444);
  g->Draw.Vertex(30, 0, 0xFF00FF00u, 0, 0);
  g->Draw.Vertex(40, 0, 0xFF00FF00u, 1, 0);
  g->Draw.Vertex(30, 10, 0xFF00FF00u, 0, 1);
  g->Draw.PrimitiveEnd();
  EXPECT_EQ(Pixel(31, 1), 0xFF00FF00u);
  // The texture is freed only after the last primitive that uses it.
  g->Textures.FreeTexture(id);
}

}  // namespace
}  // namespace vorlan::testing_gfx
