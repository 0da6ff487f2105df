// Colour key, edge smoothing, colour bleeding and alpha from brightness.
#include <gtest/gtest.h>

#include "graphics/transparency.h"

namespace vorlan {
namespace {

TEST(Transparency, ColourKeyFromTheBottomLeftPixel) {
  TBitmap32 image(3, 2);
  image.At(0, 0) = 0xFFFF00FF;  // magenta inside the picture
  image.At(1, 0) = 0xFFFE00FF;  // near-magenta
  image.At(2, 0) = 0x10FF00FF;  // magenta with another alpha: alpha is not compared
  image.At(0, 1) = 0xFFFF00FF;  // the key
  image.At(1, 1) = 0xFF000000;
  image.At(2, 1) = 0xFFFF00FE;
  MakeTransparent(image);
  EXPECT_EQ(image.At(0, 0), 0x00FF00FFu);
  EXPECT_EQ(image.At(1, 0), 0xFFFE00FFu);
  EXPECT_EQ(image.At(2, 0), 0x00FF00FFu);
  EXPECT_EQ(image.At(0, 1), 0x00FF00FFu);
  EXPECT_EQ(image.At(1, 1), 0xFF000000u);
  EXPECT_EQ(image.At(2, 1), 0xFFFF00FEu);
  TBitmap32 empty;
  MakeTransparent(empty);
  EXPECT_TRUE(empty.Empty());
}

TEST(Transparency, SmoothEdgesLowersOncePerTransparentNeighbour) {
  // A 3 x 3 opaque square in a transparent border.
  TBitmap32 image(5, 5);
  for (int32_t y = 1; y <= 3; ++y)
    for (int32_t x = 1; x <= 3; ++x) image.At(x, y) = 0xFF123456;
  image.At(3, 3) = 0x28123456;  // alpha 40: lowered once to 8, then no more
  SmoothEdges(image);
  EXPECT_EQ(image.At(2, 2) >> 24, 255u) << "no transparent neighbour";
  EXPECT_EQ(image.At(2, 1) >> 24, 255u - 3 * 32) << "an edge pixel has three";
  EXPECT_EQ(image.At(1, 1) >> 24, 255u - 5 * 32) << "a corner has five";
  EXPECT_EQ(image.At(3, 3) >> 24, 8u);
  EXPECT_EQ(image.At(2, 2) & 0xFFFFFF, 0x123456u) << "colours stay";
}

TEST(Transparency, SmoothEdgesCountsPixelsLoweredToZero) {
  // (1, 0) drops to 0 by its left neighbour and then lowers (2, 0) in turn.
  TBitmap32 image(3, 1);
  image.At(1, 0) = 0x20000000;
  image.At(2, 0) = 0xFF000000;
  SmoothEdges(image);
  EXPECT_EQ(image.At(1, 0) >> 24, 0u);
  EXPECT_EQ(image.At(2, 0) >> 24, 255u - 32);
}

TEST(Transparency, BleedTakesTheFirstOpaqueNeighbour) {
  TBitmap32 image(3, 3);
  image.At(1, 0) = 0xFF0000AA;  // above the centre
  image.At(2, 1) = 0xFF0000BB;  // right of the centre
  image.At(0, 2) = 0x00CCCCCC;  // transparent with no opaque neighbour
  BleedTransparentColors(image);
  EXPECT_EQ(image.At(1, 1), 0x000000BBu) << "right comes before above";
  EXPECT_EQ(image.At(0, 0), 0x000000AAu);
  EXPECT_EQ(image.At(2, 2), 0x000000BBu) << "above";
  EXPECT_EQ(image.At(0, 2), 0x00CCCCCCu) << "keeps its colour";
  EXPECT_EQ(image.At(1, 0), 0xFF0000AAu);
}

TEST(Transparency, AlphaFromBrightness) {
  TBitmap32 image(2, 2), other(1, 2);
  for (int i = 0; i < 4; ++i) image.Pixels()[i] = 0xC8102030;
  other.At(0, 0) = 0x00FFFFFF;
  other.At(0, 1) = 0xFF804000;
  AlphaFromImage(image, other);
  EXPECT_EQ(image.At(0, 0), 0xC8102030u) << "white keeps the alpha";
  EXPECT_EQ(image.At(0, 1) >> 24, 200u * (0x80 + 0x40) / 765);
  EXPECT_EQ(image.At(1, 0), 0xC8102030u) << "outside the shared area";
}

}  // namespace
}  // namespace vorlan
