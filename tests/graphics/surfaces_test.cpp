// Surfaces: drawing into them, reading them back, copying, saving, and what
// happens to the drawing target when they go away.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "graphics/gfx_fixture.h"
#include "graphics/png_io.h"

namespace vorlan::testing_gfx {
namespace {

// Draws known shapes into off-screen surfaces, then reads single pixels back to check where the
// drawing went. The usual path is CreateSurface, SetTarget, some g->Draw calls, ResetTarget, and
// then GetPixel for the surface or Pixel and Rgb for the screen. The current target is state
// shared by all drawing, so a test hands it back before it looks at the screen. Other tests take
// the target away by freeing it or resetting the device, and the last one follows a surface into a
// file.
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;

// The directory is the same in each run, so files of an earlier run can still be there. Tests that
// depend on a file being new or absent remove it first.
std::string TempName(const std::string& leaf) {
  auto dir = std::filesystem::temp_directory_path() / "vorlan-gfx-tests";
  std::filesystem::create_directories(dir);
  return (dir / leaf).string();
}

// The string is cut to what was really read: a shorter file gives fewer than n bytes, and one that
// cannot be opened gives an empty string.
std::string FirstBytes(const std::string& path, size_t n) {
  std::ifstream f(path, std::ios::binary);
  std::string s(n, '\0');
  f.read(s.data(), static_cast<std::streamsize>(n));
  s.resize(static_cast<size_t>(f.gcount()));
  return s;
}

class SurfacesTest : public GfxTest {};

TEST_F(SurfacesTest, DrawingGoesIntoTheTargetInItsOwnPixels) {
  VORLAN_NEED_GL();
  CSurfaces& s = g->Surfaces;
  const int32_t id = s.CreateSurface(50, 30);
  ASSERT_GE(id, 0);
  EXPECT_EQ(s.Get(id)->Width, 50);
  EXPECT_TRUE(s.SetTarget(id));
  EXPECT_EQ(s.TargetSurface(), id);
  g->Draw.Clear(0, 0);
  // Both corners belong to the rectangle, so it covers columns 10 to 12 and rows 5 to 6. Column 9,
  // read below, is the nearest one left untouched.
  g->Draw.FilledRect(10, 5, 12, 6, kRed);
  EXPECT_TRUE(s.ResetTarget());
  EXPECT_FALSE(s.ResetTarget());  // nothing to reset any more
  uint32_t px = 0;
  ASSERT_TRUE(s.GetPixel(id, 10, 5, px));
  EXPECT_EQ(px, kRed);
  ASSERT_TRUE(s.GetPixel(id, 9, 5, px));
  EXPECT_EQ(px, 0u);  // the surface keeps alpha: cleared to transparent
  EXPECT_EQ(Rgb(10, 5), 0u) << "the screen was not drawn on";

  // Outside the surface there is no pixel, not the nearest edge one.
  g->Draw.Clear(0, 1);
  ASSERT_TRUE(s.SetTarget(id));
  g->Draw.FilledRect(0, 0, 0, 0, kGreen);
  s.ResetTarget();
  EXPECT_TRUE(s.GetPixel(id, 0, 0, px));
  EXPECT_FALSE(s.GetPixel(id, -1, 0, px));
  EXPECT_FALSE(s.GetPixel(id, 0, -3, px));
  // Valid columns are 0 to 49 and valid rows 0 to 29, so 50 and 30 are the first ones outside.
  EXPECT_FALSE(s.GetPixel(id, 50, 0, px));
  EXPECT_FALSE(s.GetPixel(id, 0, 30, px));
  EXPECT_FALSE(s.GetPixel(id + 1, 0, 0, px));
}

TEST_F(SurfacesTest, TargetIsKeptOrSwitched) {
  VORLAN_NEED_GL();
  CSurfaces& s = g->Surfaces;
  const int32_t a = s.CreateSurface(8, 8);
  const int32_t b = s.CreateSurface(8, 8);
  EXPECT_TRUE(s.SetTarget(a));
  EXPECT_TRUE(s.SetTarget(a));  // already the target
  EXPECT_TRUE(s.SetTarget(b));
  EXPECT_EQ(s.TargetSurface(), b);
  // A failed switch must leave the earlier target in place, not fall back to the screen.
  EXPECT_FALSE(s.SetTarget(b + 7));
  EXPECT_EQ(s.TargetSurface(), b);
  s.ResetTarget();
}

TEST_F(SurfacesTest, FreeingTheTargetSendsDrawingBackToTheScreen) {
  VORLAN_NEED_GL();
  CSurfaces& s = g->Surfaces;
  const int32_t id = s.CreateSurface(16, 16);
  ASSERT_TRUE(s.SetTarget(id));
  s.FreeSurface(id);
  EXPECT_FALSE(s.Exists(id));
  EXPECT_EQ(s.TargetSurface(), -1);
  // There was no ResetTarget call: this reaches the screen only because FreeSurface gave up the
  // target itself.
  g->Draw.FilledRect(100, 100, 101, 101, kRed);
  EXPECT_EQ(Pixel(100, 100), kRed);
  // Ids are reused.
  EXPECT_EQ(s.CreateSurface(4, 4), id);
}

TEST_F(SurfacesTest, DeviceResetsLoseEverySurface) {
  VORLAN_NEED_GL();
  CSurfaces& s = g->Surfaces;
  const int32_t a = s.CreateSurface(16, 16);
  const int32_t b = s.CreateSurface(16, 16);
  // The second surface is the target during the reset, so the test also covers the target being
  // dropped along with its surface.
  ASSERT_TRUE(s.SetTarget(b));
  EXPECT_TRUE(g->Screen.ResetDisplayDevice());
  EXPECT_FALSE(s.Exists(a));
  EXPECT_FALSE(s.Exists(b));
  EXPECT_EQ(s.TargetSurface(), -1);
  g->Draw.FilledRect(3, 3, 3, 3, kRed);
  EXPECT_EQ(Pixel(3, 3), kRed);
}

TEST_F(SurfacesTest, CopiesAreClippedToBothSurfaces) {
  VORLAN_NEED_GL();
  CSurfaces& s = g->Surfaces;
  const int32_t src = s.CreateSurface(60, 10);
  const int32_t dst = s.CreateSurface(100, 10);
  ASSERT_TRUE(s.SetTarget(src));
  g->Draw.Clear(0, 1);
  g->Draw.FilledRect(0, 0, 59, 9, kRed);
  ASSERT_TRUE(s.SetTarget(dst));
  g->Draw.Clear(0, 0);
  s.ResetTarget();
  struct Case {
    int32_t x, xs, ws;
    int32_t firstLit, lastLit;  // columns of the destination, -1: none
  };
  // In the first case source columns -10 to 39 are asked for. The 10 that do not exist are skipped
  // and the rest keep their offset, so they land on 30 to 69 instead of sliding left to 20.
  const Case cases[] = {
      {20, -10, 50, 30, 69},  // 40 columns to x + 10
      {-5, 0, 10, 0, 4},      // the left 5 fall off the destination
      {95, 0, 20, 95, 99},    // cut at the destination's width
      {0, 50, 30, 0, 9},      // cut at the source's width
      {0, 70, 5, -1, -1},     // nothing of the source left
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(s.SetTarget(dst));
    g->Draw.Clear(0, 0);
    s.ResetTarget();
    // Clipping is no failure: even the last case, which copies nothing, returns true. Only a
    // missing surface gives false, as checked after the loop.
    EXPECT_TRUE(s.CopyPart(dst, c.x, 0, src, c.xs, 0, c.ws, 10));
    int first = -1, last = -1;
    for (int x = 0; x < 100; ++x) {
      uint32_t px = 0;
      ASSERT_TRUE(s.GetPixel(dst, x, 5, px));
      if (px == kRed) {
        if (first < 0) first = x;
        last = x;
      }
    }
    EXPECT_EQ(first, c.firstLit) << c.x << " " << c.xs << " " << c.ws;
    EXPECT_EQ(last, c.lastLit) << c.x << " " << c.xs << " " << c.ws;
  }
  EXPECT_FALSE(s.CopyPart(dst, 0, 0, src + 50, 0, 0, 5, 5));
  // Within one surface, overlapping.
  ASSERT_TRUE(s.SetTarget(dst));
  g->Draw.Clear(0, 0);
  g->Draw.FilledRect(0, 0, 9, 9, kGreen);
  s.ResetTarget();
  // Columns 0 to 9 move to 5 to 14, so source and destination share 5 to 9. Column 14 gets its
  // green from column 9, and 15 stays cleared.
  EXPECT_TRUE(s.CopyPart(dst, 5, 0, dst, 0, 0, 10, 10));
  uint32_t px = 0;
  s.GetPixel(dst, 14, 3, px);
  EXPECT_EQ(px, kGreen);
  s.GetPixel(dst, 15, 3, px);
  EXPECT_EQ(px, 0u);
}

TEST_F(SurfacesTest, SurfacesDrawLikePictures) {
  VORLAN_NEED_GL();
  CSurfaces& s = g->Surfaces;
  const int32_t id = s.CreateSurface(4, 4);
  ASSERT_TRUE(s.SetTarget(id));
  g->Draw.Clear(0, 0);
  g->Draw.FilledRect(0, 0, 0, 0, kRed);
  // Marks in two opposite corners show up a picture that is drawn mirrored or upside down.
  g->Draw.FilledRect(3, 3, 3, 3, kGreen);
  s.ResetTarget();
  g->Draw.DrawTexture(s.Get(id)->Texture, 20, 30);
  EXPECT_EQ(Pixel(20, 30), kRed);
  EXPECT_EQ(Pixel(23, 33), kGreen);
  EXPECT_EQ(Rgb(21, 30), 0u);  // transparent there: the black screen shows
}

TEST_F(SurfacesTest, SavingWritesPngOrBmpAndRespectsSecureMode) {
  VORLAN_NEED_GL();
  const int32_t id = g->Surfaces.CreateSurface(3, 2);
  ASSERT_TRUE(g->Surfaces.SetTarget(id));
  g->Draw.Clear(0, 0);
  g->Draw.FilledRect(1, 0, 1, 0, kRed);
  g->Surfaces.ResetTarget();

  const std::string png = TempName("surface.PNG");
  // Without this a file left by an earlier run could be loaded below and hide a failed save.
  std::remove(png.c_str());
  EXPECT_EQ(g->SaveSurface(id, png, true, 0, 0, 0, 0), "");
  TBitmap32 back;
  ASSERT_TRUE(LoadPng(png, back));
  EXPECT_EQ(back.Width(), 3);
  EXPECT_EQ(back.At(1, 0), kRed);
  EXPECT_EQ(back.At(0, 0), 0u);  // alpha kept when the picture has some

  const std::string bmp = TempName("surface.bmp");
  // The requested part reaches past the 3 by 2 surface, and saving still succeeds. Success is an
  // empty string, failure is the message.
  EXPECT_EQ(g->SaveSurface(id, bmp, false, 1, 0, 5, 5), "");
  EXPECT_EQ(FirstBytes(bmp, 2), "BM");

  EXPECT_EQ(g->SaveSurface(id, "", true, 0, 0, 0, 0), "Trying to save surface to empty image file name.");
  EXPECT_EQ(g->SaveSurface(id + 3, png, true, 0, 0, 0, 0), "Trying to use non-existing surface.");
  g->SecureMode = true;
  const std::string refused = TempName("refused.png");
  // An old file of this name would make the existence check below fail although nothing was
  // written.
  std::remove(refused.c_str());
  EXPECT_EQ(g->SaveSurface(id, refused, true, 0, 0, 0, 0),
            "In secure mode you cannot save surface to file " + refused);
  EXPECT_FALSE(std::filesystem::exists(refused));
}

}  // namespace
}  // namespace vorlan::testing_gfx
