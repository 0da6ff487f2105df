// Background records and files, solid colours, gradients and colour mixing.
#include <gtest/gtest.h>

#include <string>

#include "gamedata/bitmap_block.h"
#include "gamedata/stream.h"
#include "graphics/png_io.h"
#include "resources/background.h"
#include "support/run_process.h"
#include "tools/project_fixtures.h"

namespace vorlan {
namespace {

// Checks that backgrounds survive being written and read back, that solid colours and gradients
// land in the right channels, and that a failed load or read leaves the old picture alone.
// Sample() builds a 3 by 2 image with one pixel set; the failure cases start from it and compare
// with a fresh one afterwards, so a partial overwrite shows up. The stream cases write, rewind to
// position 0 and only then read. The file cases each work in a folder of their own.
CBackground Sample() {
  CBackground b;
  b.Image = TBitmap32(3, 2);
  b.Image.At(2, 1) = 0x80112233;
  return b;
}

TEST(BackgroundRecord, RoundTripAndVersions) {
  CStream s;
  WriteBackground(s, Sample());
  WriteBackground(s, CBackground());
  s.SetPosition(0);
  // b starts with a picture on purpose: the second record is an empty background, so reading it
  // must clear the old image and not merely skip it.
  CBackground a, b = Sample();
  ASSERT_TRUE(ReadBackground(s, a));
  EXPECT_EQ(a.Image, Sample().Image);
  ASSERT_TRUE(ReadBackground(s, b));
  EXPECT_TRUE(b.Image.Empty());
  EXPECT_EQ(s.Remaining(), 0u);

  // Each row makes only one of the two versions wrong, so the check on the record and the check on
  // the image inside it are exercised separately.
  const struct {
    const char* name;
    int32_t version, image_version;
  } cases[] = {{"record version 700", 700, 800}, {"image version 700", 710, 700}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CStream r;
    r.WriteInteger(c.version);
    r.WriteInteger(c.image_version);
    r.WriteInteger(0);
    r.WriteInteger(0);
    r.SetPosition(0);
    CBackground bg = Sample();
    EXPECT_FALSE(ReadBackground(r, bg));
    EXPECT_EQ(bg.Image, Sample().Image);
  }
  // The stream ends right after the record version, so the read fails on the next field and must
  // still leave bg as it was.
  CStream cut;
  cut.WriteInteger(710);
  cut.SetPosition(0);
  CBackground bg = Sample();
  EXPECT_FALSE(ReadBackground(cut, bg));
  EXPECT_EQ(bg.Image, Sample().Image);
}

TEST(BackgroundColors, MergeColor) {
  // f is the weight of c2, and each channel is mixed on its own. For 0x102030 towards 0x302010 at
  // 0.25, the top channel gives 0x10 + 8 = 0x18, the middle stays 0x20 and the low one gives 0x30
  // - 8 = 0x28.
  const struct {
    int32_t c1, c2;
    double f;
    int32_t want;
  } cases[] = {
      {0x000000, 0xFFFFFF, 0, 0x000000},
      {0x000000, 0xFFFFFF, 1, 0xFFFFFF},
      {0x000000, 0x0000FF, 0.5, 0x000080},  // 127.5 rounds to the even 128
      {0x000000, 0x000003, 0.5, 0x000002},  // 1.5 rounds to 2
      {0x000000, 0x000005, 0.5, 0x000002},  // 2.5 rounds to 2
      {0x102030, 0x302010, 0.25, 0x182028},
      {0x7F000000, 0x000000, 0, 0x000000},  // the byte above the channels is dropped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.f);
    EXPECT_EQ(MergeColor(c.c1, c.c2, c.f), c.want);
  }
}

// Colours come in with red in the low byte, while pixels hold alpha, red, green and blue from the
// top byte down. So 0x0000FF turns into 0xFFFF0000.
TEST(BackgroundColors, SolidColorIsOpaqueAndRedComesFirst) {
  CBackground b;
  ASSERT_TRUE(b.SolidColor(2, 2, 0x0000FF));  // red
  ASSERT_EQ(b.Width(), 2);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(b.Image.Pixels()[i], 0xFFFF0000u);
  // A width of 0 comes out as 1, and pixel (0, 0) exists even though the height asked for was -5.
  ASSERT_TRUE(b.SolidColor(0, -5, 0xFF0000));
  EXPECT_EQ(b.Width(), 1);
  EXPECT_EQ(b.Image.At(0, 0), 0xFF0000FFu);
  EXPECT_FALSE(b.SolidColor(100000, 100000, 0)) << "far beyond any picture";
  EXPECT_EQ(b.Width(), 1);
}

TEST(BackgroundColors, GradientKinds) {
  CBackground b;
  // Horizontal, width 4: the factors 0, 0.25, 0.5, 0.75; the last column is
  // not exactly the second colour.
  ASSERT_TRUE(b.Gradient(4, 1, 0x000000, 0x0000FF, 0));
  // The red channel is the factor times 255: 63.75 rounds to 0x40, 127.5 to 0x80 and 191.25 to
  // 0xBF.
  EXPECT_EQ(b.Image.At(0, 0), 0xFF000000u);
  EXPECT_EQ(b.Image.At(1, 0), 0xFF400000u);
  EXPECT_EQ(b.Image.At(2, 0), 0xFF800000u);
  EXPECT_EQ(b.Image.At(3, 0), 0xFFBF0000u);
  ASSERT_TRUE(b.Gradient(1, 2, 0x000000, 0x00FF00, 1));
  EXPECT_EQ(b.Image.At(0, 1), 0xFF008000u);
  // Rectangles from the border inwards: 5 x 5 has l = 2.
  ASSERT_TRUE(b.Gradient(5, 5, 0x000000, 0x0000C8, 2));
  // The factor is the distance to the nearest border divided by l: column 0 gives 0, column 1
  // gives half of 0xC8, which is 0x64, and the centre gives 2 / 2, the full 0xC8.
  EXPECT_EQ(b.Image.At(0, 3), 0xFF000000u);
  EXPECT_EQ(b.Image.At(1, 3), 0xFF640000u);
  EXPECT_EQ(b.Image.At(2, 2), 0xFFC80000u);
  // A one-pixel-wide rectangle gradient has only the outer rectangle.
  ASSERT_TRUE(b.Gradient(1, 7, 0x000011, 0x0000FF, 2));
  EXPECT_EQ(b.Image.At(0, 3), 0xFF110000u);
  // Every kind fills the whole image opaquely; unknown kinds keep colour 1.
  for (int32_t kind = 0; kind <= 12; ++kind) {
    SCOPED_TRACE(kind);
    ASSERT_TRUE(b.Gradient(9, 6, 0x0000FF, 0xFF0000, kind));
    for (int32_t y = 0; y < 6; ++y)
      for (int32_t x = 0; x < 9; ++x) EXPECT_EQ(b.Image.At(x, y) >> 24, 0xFFu);
    // For kind 12 the whole pixel is compared, since it must be plain colour 1; the other kinds
    // are checked here for opacity only.
    if (kind == 12) EXPECT_EQ(b.Image.At(4, 3), 0xFFFF0000u);
  }
  // Quarter circles reach colour 1 at radius min(w, h) and beyond.
  ASSERT_TRUE(b.Gradient(10, 4, 0x000000, 0x0000FF, 8));
  EXPECT_EQ(b.Image.At(9, 3), 0xFF000000u);
  EXPECT_NE(b.Image.At(0, 0), 0xFF000000u);
}

TEST(BackgroundFile, LoadsAndFailsCleanly) {
  std::string dir = test::MakeTestFolder("background_file");
  CBackground source;
  source.Image = TBitmap32(2, 1);
  source.Image.At(1, 0) = 0xFF00FF00;
  CStream file;
  WriteBackgroundFile(file, source);
  ASSERT_TRUE(file.SaveToFile(dir + "/a.bkg"));
  CBackground b = Sample();
  b.Texture = 3;
  ASSERT_TRUE(LoadBackgroundFile(dir + "/a.bkg", b));
  EXPECT_EQ(b.Image.At(0, 0), 0x0000FF00u) << "transparent pixels take their neighbour's colour";
  EXPECT_EQ(b.Image.At(1, 0), 0xFF00FF00u);
  // Texture does not come from the file, so the value set before the load has to survive it.
  EXPECT_EQ(b.Texture, 3);

  std::vector<uint8_t> bytes = file.Bytes();
  // One copy has a single bit flipped in its second byte, and the other lacks its last three
  // bytes.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } bad[] = {
      {"wrong magic", [&] { auto v = bytes; v[1] ^= 4; return v; }()},
      {"cut short", std::vector<uint8_t>(bytes.begin(), bytes.end() - 3)},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.name);
    test::WriteTextTo(dir + "/bad.bkg", std::string(c.bytes.begin(), c.bytes.end()));
    CBackground kept = Sample();
    EXPECT_FALSE(LoadBackgroundFile(dir + "/bad.bkg", kept));
    EXPECT_EQ(kept.Image, Sample().Image);
  }
  CBackground kept = Sample();
  EXPECT_FALSE(LoadBackgroundFile(dir + "/none.bkg", kept));
  EXPECT_EQ(kept.Image, Sample().Image);
}

TEST(BackgroundFile, ImageFilesWithColourKey) {
  std::string dir = test::MakeTestFolder("background_image_file");
  // Magenta in the bottom-left corner and inside; near-magenta stays.
  TBitmap32 picture(3, 2);
  picture.At(0, 0) = 0xFFFF00FF;
  picture.At(1, 0) = 0xFFFE00FF;
  picture.At(2, 0) = 0xFF00FF00;
  picture.At(0, 1) = 0xFFFF00FF;
  picture.At(1, 1) = 0xFF0000FF;
  picture.At(2, 1) = 0xFFFF00FF;
  ASSERT_TRUE(SavePng(dir + "/p.png", picture));
  std::vector<uint8_t> bmp = EncodeBmp(picture);
  test::WriteTextTo(dir + "/p.bmp", std::string(bmp.begin(), bmp.end()));
  for (const char* name : {"/p.png", "/p.bmp"}) {
    SCOPED_TRACE(name);
    CBackground b;
    ASSERT_TRUE(b.LoadImageFile(dir + name, false, false));
    EXPECT_EQ(b.Image, picture);
    ASSERT_TRUE(b.LoadImageFile(dir + name, true, false));
    EXPECT_EQ(b.Image.At(0, 0) >> 24, 0u);
    EXPECT_EQ(b.Image.At(2, 1) >> 24, 0u);
    EXPECT_EQ(b.Image.At(1, 0), 0xFFFE00FFu);
    // Keyed pixels take the colour of their first opaque neighbour: the
    // left one before the one above.
    EXPECT_EQ(b.Image.At(2, 1), 0x000000FFu);
    // Pixel (0, 0) has nothing to its left or above, and the one below is keyed as well, so the
    // colour comes from (1, 0) on its right, with alpha 0.
    EXPECT_EQ(b.Image.At(0, 0), 0x00FE00FFu);
  }
  CBackground kept = Sample();
  test::WriteTextTo(dir + "/junk.png", "not a picture");
  EXPECT_FALSE(kept.LoadImageFile(dir + "/junk.png", true, true));
  EXPECT_FALSE(kept.LoadImageFile(dir + "/missing.png", true, true));
  EXPECT_EQ(kept.Image, Sample().Image);
}

}  // namespace
}  // namespace vorlan
