// The texture table and pictures drawn as textured quads: origin, scale,
// rotation, blend colour and alpha, parts and tiling.
#include <epoxy/gl.h>

#include <cmath>
#include <vector>

#include "graphics/gfx_fixture.h"
#include "graphics/texture_table.h"

namespace vorlan::testing_gfx {
namespace {

// Uploads small generated pictures as textures, draws them and compares screen pixels with the
// source pixels. Distinct gives each texel its own colour, so a shifted, mirrored or turned
// picture shows up at once, while TexturePixels reads the stored texture itself to check padding.
// Textures go through Make, which notes their ids so that TearDown can free them from the table
// the tests share through g. Tests that need exact texels under scaling or turning switch
// interpolation off and apply the device states before drawing.
constexpr int32_t kWhite = 16777215;

// A picture whose every pixel is different and opaque.
TBitmap32 Distinct(int32_t w, int32_t h) {
  // Red steps by 29 per column and green by 53 per row, both wrapping at 256. Pixel (1, 2) has red
  // 39 and green 116, so it is 0xFF277433. The fixed blue of 0x33 keeps every pixel different from
  // the black background.
  TBitmap32 b(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      b.At(x, y) = 0xFF000000u | (uint32_t(x * 29 + 10) & 255) << 16 | (uint32_t(y * 53 + 10) & 255) << 8 | 0x33;
  return b;
}

TBitmap32 Filled(int32_t w, int32_t h, uint32_t argb) {
  TBitmap32 b(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) b.At(x, y) = argb;
  return b;
}

// The texture's level 0 as stored.
std::vector<uint32_t> TexturePixels(const RTexture& t) {
  // Sized by the texture's sides, which can be larger than the picture, so rows are TextureWidth
  // apart.
  std::vector<uint32_t> out(static_cast<size_t>(t.TextureWidth) * t.TextureHeight);
  glBindTexture(GL_TEXTURE_2D, t.Texture);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // This format and type pack each texel into one 32-bit value as 0xAARRGGBB, the layout of the
  // bitmaps, so the values compare directly.
  glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, out.data());
  return out;
}

class TexturesTest : public GfxTest {
 protected:
  void TearDown() override {
    // GoogleTest also calls TearDown after a test body that returned early, so there may be no
    // graphics object to clean up.
    if (g == nullptr) return;
    // An id can be in the list twice when a test frees a texture and its entry is reused.
    // FreeTexture then gets an id that is already free.
    for (int32_t id : made_) g->Textures.FreeTexture(id);
  }
  int32_t Make(const TBitmap32& b) {
    int32_t id = g->Textures.TextureFromBitmap(b);
    made_.push_back(id);
    return id;
  }
  std::vector<int32_t> made_;
};

TEST(TextureSides, PowersOfTwoUpToTheLargest) {
  // A side is the smallest power of two that holds n: 33 needs 64. For 5000 that would be 8192, so
  // the limit of 4096 is used.
  const std::pair<int32_t, int32_t> cases[] = {{1, 1}, {2, 2}, {3, 4}, {33, 64}, {64, 64}, {65, 128}, {5000, 4096}};
  for (auto [n, side] : cases) EXPECT_EQ(TextureSideFor(n, 4096), side) << n;
}

TEST_F(TexturesTest, PicturesArePaddedWithTheirLastColumnAndRowRepeated) {
  VORLAN_NEED_GL();
  const TBitmap32 pic = Distinct(33, 17);
  const int32_t id = Make(pic);
  const RTexture* t = g->Textures.Get(id);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->TextureWidth, 64);
  EXPECT_EQ(t->TextureHeight, 32);
  EXPECT_EQ(t->ImageWidth, 33);
  EXPECT_EQ(t->ImageHeight, 17);
  const std::vector<uint32_t> px = TexturePixels(*t);
  auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * 64 + x]; };
  EXPECT_EQ(at(0, 0), pic.At(0, 0));
  EXPECT_EQ(at(32, 16), pic.At(32, 16));
  // Linear filtering at the picture's edge mixes in the next texel. The repeated column and row,
  // and the corner below, make that texel the same colour instead of transparent black.
  for (int y = 0; y < 17; ++y) EXPECT_EQ(at(33, y), pic.At(32, y)) << y;
  for (int x = 0; x < 33; ++x) EXPECT_EQ(at(x, 17), pic.At(x, 16)) << x;
  EXPECT_EQ(at(33, 17), pic.At(32, 16));
  EXPECT_EQ(at(34, 0), 0u);  // beyond the copied edge: transparent black
  EXPECT_EQ(at(0, 18), 0u);

  const TBitmap32 square = Distinct(64, 64);
  const RTexture* s = g->Textures.Get(Make(square));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->TextureWidth, 64);
  // Both sides are already powers of two, so there is no padding and the whole texture equals the
  // picture.
  EXPECT_EQ(TexturePixels(*s), std::vector<uint32_t>(square.Pixels(), square.Pixels() + 64 * 64));
}

TEST_F(TexturesTest, IdsAreReusedAndEmptyImagesGetNone) {
  VORLAN_NEED_GL();
  const int32_t a = Make(Distinct(2, 2));
  const int32_t b = Make(Distinct(2, 2));
  const int32_t c = Make(Distinct(2, 2));
  EXPECT_NE(a, b);
  g->Textures.FreeTexture(b);
  EXPECT_FALSE(g->Textures.TextureExists(b));
  EXPECT_EQ(Make(Distinct(3, 3)), b);  // the first free entry
  // With the gap filled again, the next id comes after the largest one in use.
  EXPECT_EQ(Make(Distinct(3, 3)), std::max({a, b, c}) + 1);
  EXPECT_EQ(g->Textures.TextureFromBitmap(TBitmap32()), -1);
  EXPECT_EQ(g->Textures.CreateTexture(0, 5, false), -1);
  g->Textures.FreeTexture(-1);  // ignored
  g->Textures.FreeTexture(99999);
  EXPECT_FALSE(g->Textures.TextureExists(-1));
}

TEST_F(TexturesTest, AlphaTexturesAreWhite) {
  VORLAN_NEED_GL();
  const uint8_t alpha[6] = {0, 50, 100, 150, 200, 255};
  const int32_t id = g->Textures.TextureFromAlpha(3, 2, alpha);
  // This texture does not come from Make, so its id has to be noted by hand to be freed.
  made_.push_back(id);
  const RTexture* t = g->Textures.Get(id);
  ASSERT_NE(t, nullptr);
  const std::vector<uint32_t> px = TexturePixels(*t);
  EXPECT_EQ(px[0], 0x00FFFFFFu);
  EXPECT_EQ(px[1], 0x32FFFFFFu);
  // The second row starts one texture width on, not after 3 texels: the width is padded to 4, so
  // the last alpha value is at index 6, not 5.
  EXPECT_EQ(px[static_cast<size_t>(t->TextureWidth) + 2], 0xFFFFFFFFu);
}

TEST_F(TexturesTest, PictureTexelsLandOnPixelsExactly) {
  VORLAN_NEED_GL();
  const TBitmap32 pic = Distinct(5, 3);
  const int32_t id = Make(pic);
  // Filtering on: texel centres meet pixel centres, so nothing is mixed.
  g->Draw.DrawTexture(id, 10, 20);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(Pixel(10 + x, 20 + y), pic.At(x, y)) << x << "," << y;
  // Columns 9 and 15 and row 23 are right next to the picture and must stay black, so filtering
  // may not smear the edges outwards.
  EXPECT_EQ(Rgb(9, 20), 0u);
  EXPECT_EQ(Rgb(15, 20), 0u);
  EXPECT_EQ(Rgb(10, 23), 0u);
}

TEST_F(TexturesTest, OriginScaleAndRotation) {
  VORLAN_NEED_GL();
  const TBitmap32 pic = Distinct(4, 3);
  const int32_t id = Make(pic);
  // Nearest sampling keeps texels unmixed when scaled or turned, so the comparisons below can be
  // exact.
  g->Screen.States.Interpolation = false;
  g->Screen.ApplyDeviceStates();
  struct Case {
    const char* name;
    double angle, xscale, yscale, xorigin, yorigin;
    // Where texel (i, j) lands, drawn at (50, 50).
    int (*px)(int i, int j);
    int (*py)(int i, int j);
    int texelsPerPixel;  // 2 when scaled by 2
  };
  // With origin (2, 1) the picture starts at 50 - 2 = 48 and 50 - 1 = 49. Mirroring flips about
  // the edge at x 50, so texel 0 lands on 49, while both turns keep texel (0, 0) on pixel (50,
  // 50).
  const Case cases[] = {
      {"origin", 0, 1, 1, 2, 1, [](int i, int) { return 48 + i; }, [](int, int j) { return 49 + j; }, 1},
      {"scale 2", 0, 2, 2, 0, 0, [](int i, int) { return 50 + 2 * i; }, [](int, int j) { return 50 + 2 * j; }, 2},
      {"mirrored", 0, -1, 1, 0, 0, [](int i, int) { return 49 - i; }, [](int, int j) { return 50 + j; }, 1},
      // A quarter turn counter-clockwise: rows go right, columns go up.
      {"quarter turn", M_PI / 2, 1, 1, 0, 0, [](int, int j) { return 50 + j; }, [](int i, int) { return 50 - i; }, 1},
      {"half turn", M_PI, 1, 1, 0, 0, [](int i, int) { return 50 - i; }, [](int, int j) { return 50 - j; }, 1},
      {"too small to turn", 0.0005, 1, 1, 0, 0, [](int i, int) { return 50 + i; }, [](int, int j) { return 50 + j; }, 1},
  };
  for (const Case& c : cases) {
    g->Draw.Clear(0, 1);
    g->Draw.DrawTextureExt(id, kWhite, 1, c.angle, c.xscale, c.yscale, c.xorigin, c.yorigin, 50, 50);
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 4; ++i) {
        const int x = c.px(i, j), y = c.py(i, j);
        EXPECT_EQ(Pixel(x, y), pic.At(i, j)) << c.name << " texel " << i << "," << j << " at " << x << "," << y
                                             << "\n" << Mask(40, 40, 20, 20);
        // Scaled by 2, a texel fills a block of 2 by 2 pixels. Texel (1, 0) starts at (52, 50),
        // and this checks the opposite corner, (53, 51).
        if (c.texelsPerPixel == 2) EXPECT_EQ(Pixel(x + 1, y + 1), pic.At(i, j)) << c.name;
      }
  }
  // Turns from 0.001 radians on are drawn: 350 pixels from the origin the
  // top edge rises by 0.7 pixels.
  for (double angle : {0.0005, 0.002}) {
    g->Draw.Clear(0, 1);
    g->Draw.DrawTextureExt(id, kWhite, 1, angle, 100, 20, 0, 0, 100, 100);
    // Row 99 is just above the unturned picture, so it is lit only if the turn was applied. Row
    // 100 is lit either way, which shows that the picture was drawn at all.
    EXPECT_EQ(Rgb(450, 99) != 0, angle > 0.001) << angle;
    EXPECT_NE(Rgb(450, 100), 0u) << angle;
  }
}

TEST_F(TexturesTest, BlendColourAlphaAndTextureBlending) {
  VORLAN_NEED_GL();
  TBitmap32 pic(2, 2);
  pic.At(0, 0) = 0xFFC86432u;  // R 200, G 100, B 50
  pic.At(1, 0) = 0x80FFFFFFu;  // half transparent white
  pic.At(0, 1) = 0x00FFFFFFu;  // transparent
  pic.At(1, 1) = 0xFFFFFFFFu;
  const int32_t id = Make(pic);
  g->Screen.States.Interpolation = false;
  g->Screen.ApplyDeviceStates();
  // Blend colour (R 128, G 255, B 255) halves the red.
  g->Draw.DrawTextureExt(id, 128 | (255 << 8) | (255 << 16), 1, 0, 1, 1, 0, 0, 10, 10);
  // Blend colours keep red in the low byte, unlike the ARGB pixels. Red becomes 200 x 128 / 255,
  // about 100 or 0x64, and green and blue stay. The next pixel is also weighted by its own alpha
  // of 128: red 128 drops to about 64, the others to 128. The tolerance of 1 allows for rounding.
  EXPECT_TRUE(Near(Pixel(10, 10), 0xFF646432u, 1)) << std::hex << Pixel(10, 10);
  EXPECT_TRUE(Near(Pixel(11, 10), 0xFF408080u, 1)) << std::hex << Pixel(11, 10);
  EXPECT_EQ(Rgb(10, 11), 0u);
  // Alpha 0.5 over black.
  g->Draw.DrawTextureExt(id, kWhite, 0.5, 0, 1, 1, 0, 0, 20, 10);
  EXPECT_TRUE(Near(Pixel(21, 11), 0xFF808080u, 1)) << std::hex << Pixel(21, 11);
  // Without texture blending the colour and alpha are not applied.
  g->Screen.States.TextureBlending = false;
  g->Screen.ApplyDeviceStates();
  // If they were applied, colour 255 would leave only red and alpha 0.1 would make it nearly
  // black. The texels must come out unchanged.
  g->Draw.DrawTextureExt(id, 255, 0.1, 0, 1, 1, 0, 0, 30, 10);
  EXPECT_EQ(Pixel(30, 10), 0xFFC86432u);
  EXPECT_EQ(Pixel(31, 11), 0xFFFFFFFFu);
}

TEST_F(TexturesTest, PartsAndGeneralCorners) {
  VORLAN_NEED_GL();
  const TBitmap32 pic = Distinct(6, 6);
  const int32_t id = Make(pic);
  // Takes 3 columns from 2 on and 2 rows from 3 on. Column 103 and row 102 are the first outside
  // the part, so no neighbouring texel may appear there.
  g->Draw.DrawTexturePart(id, kWhite, 1, 0, 2, 3, 3, 2, 1, 1, 100, 100);
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Pixel(100 + i, 100 + j), pic.At(2 + i, 3 + j)) << i << "," << j;
  EXPECT_EQ(Rgb(103, 100), 0u);
  EXPECT_EQ(Rgb(100, 102), 0u);

  const int32_t w = Make(Filled(8, 8, 0xFFFFFFFFu));
  // The colours go clockwise from the top left: red, green, blue, black. Scaled by 4, the 8 texels
  // span pixels 200 to 231. The colours blend across the whole quad, so even a corner pixel holds
  // a little of the others, hence the wide tolerance of 24.
  g->Draw.DrawTextureGeneral(w, 255, 65280, 16711680, 0, 1, 0, 0, 0, 8, 8, 4, 4, 200, 200);
  EXPECT_TRUE(Near(Pixel(200, 200), 0xFFFF0000u, 24)) << std::hex << Pixel(200, 200);
  EXPECT_TRUE(Near(Pixel(231, 200), 0xFF00FF00u, 24)) << std::hex << Pixel(231, 200);
  EXPECT_TRUE(Near(Pixel(231, 231), 0xFF0000FFu, 24)) << std::hex << Pixel(231, 231);
  EXPECT_TRUE(Near(Pixel(200, 231), 0xFF000000u, 24)) << std::hex << Pixel(200, 231);
}

TEST_F(TexturesTest, TilingStartsOnTheGridLeftOfTheArea) {
  VORLAN_NEED_GL();
  TBitmap32 cell = Filled(32, 8, 0xFF000000u);
  for (int y = 0; y < 8; ++y) cell.At(0, y) = 0xFFFFFFFFu;  // mark each cell's first column
  const int32_t id = Make(cell);
  struct Case {
    const char* name;
    bool htiled;
    double x;
    std::vector<int> marks;  // columns of row 0 expected white
  };
  const Case cases[] = {
      // 70 - 64 = 6, then 6 - 32 = -26: marks at 6, 38, 70, ...
      {"tiled from 70", true, 70, {6, 38, 70, 102, 134}},
      {"tiled from -40", true, -40, {24, 56, 88, 120}},
      {"not tiled", false, 70, {70}},
  };
  for (const Case& c : cases) {
    g->Draw.Clear(0, 1);
    g->Draw.DrawTextureTiled(id, c.htiled, false, kWhite, 1, 0, 0, 150, 100, c.x, 0, 1, 1, 0, 0);
    std::vector<int> marks;
    for (int x = 0; x < 160; ++x)
      if (Rgb(x, 0) == 0xFFFFFFu) marks.push_back(x);
    EXPECT_EQ(marks, c.marks) << c.name;
    // Row 8 is the first below the cell, where a second row of cells would begin.
    EXPECT_EQ(Rgb(70, 8), 0u) << c.name << ": no vertical tiling";
  }
  // Both ways: the area is covered down to its last row.
  g->Draw.Clear(0, 1);
  g->Draw.DrawTextureTiled(id, true, true, kWhite, 1, 0, 0, 150, 100, 70, 3, 1, 1, 0, 0);
  EXPECT_EQ(Rgb(6, 3), 0xFFFFFFu);
  // From y 3 the rows of cells start at -5, 3, 11 and so on up to 99. That last one starts inside
  // the area and is drawn whole, through row 106.
  EXPECT_EQ(Rgb(6, 99), 0xFFFFFFu);
  EXPECT_EQ(Rgb(6, 101), 0xFFFFFFu);  // the last row of cells runs past the area
}

TEST_F(TexturesTest, InvalidIdsDrawNothing) {
  VORLAN_NEED_GL();
  g->Draw.DrawTexture(-1, 0, 0);
  g->Draw.DrawTextureExt(12345, kWhite, 1, 0, 1, 1, 0, 0, 0, 0);
  // Tiling takes its grid from the picture's size, so a missing texture has to be caught before
  // the cells are laid out.
  g->Draw.DrawTextureTiled(-1, true, true, kWhite, 1, 0, 0, 640, 480, 0, 0, 1, 1, 0, 0);
  EXPECT_EQ(Mask(0, 0, 8, 8).find('#'), std::string::npos);
}

}  // namespace
}  // namespace vorlan::testing_gfx
