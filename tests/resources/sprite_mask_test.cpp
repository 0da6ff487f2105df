// Building collision masks from images: boxes, shapes, tolerance, shared
// masks, and the sprite's box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/sprite.h"
#include "resources/sprite_mask.h"

namespace vorlan {
namespace {

// An image from rows of characters: '.' alpha 0, digits alpha digit x 28
// (so '9' is 252), '#' alpha 255.
TBitmap32 Picture(const std::vector<std::string>& rows) {
  // The width is that of the first row, so a picture needs at least one row and the others may not
  // be longer.
  TBitmap32 image(static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size()));
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x) {
      char c = rows[y][x];
      uint32_t alpha = c == '.' ? 0 : c == '#' ? 255 : uint32_t(c - '0') * 28;
      // The colour is the same for every pixel, so only alpha can decide what becomes solid.
      image.At(int32_t(x), int32_t(y)) = alpha << 24 | 0x123456;
    }
  return image;
}

// The mask's bits as rows of '#' and '.'.
std::vector<std::string> Bits(const TMask& mask) {
  std::vector<std::string> rows;
  for (int32_t y = 0; y < mask.Height; ++y) {
    std::string row;
    for (int32_t x = 0; x < mask.Width; ++x) row += mask.Solid(x, y) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

// The box and bits are what BuildMask must give for the image under these parameters.
struct MaskCase {
  const char* name;
  std::vector<std::string> image;
  MaskParams params;
  TBox box;
  std::vector<std::string> bits;
};

// A pixel is solid only when its alpha is above the tolerance: '3' is 84 and drops out at
// tolerance 84. The box can stay the same because the row below still reaches columns 1 to 4.
// Rectangle, ellipse and diamond fill the box without looking at alpha; the diamond keeps pixels
// whose distances from the centre (2, 2), across and down, add up to at most 2. An empty automatic
// box has left 2 beyond right 0, so nothing is filled.
TEST(SpriteMask, ShapesBoxesAndTolerance) {
  const std::vector<std::string> blob = {
      "......",
      "..#3..",
      ".####.",
      "..#...",
      "......",
  };
  const std::vector<MaskCase> cases = {
      {"precise, automatic box", blob, {kBoxAutomatic, kShapePrecise, 0, {}}, {1, 1, 4, 3},
       {"......", "..##..", ".####.", "..#...", "......"}},
      {"tolerance drops the faint pixel and keeps the box of the rest", blob,
       {kBoxAutomatic, kShapePrecise, 84, {}}, {1, 1, 4, 3},
       {"......", "..#...", ".####.", "..#...", "......"}},
      {"a tolerance equal to alpha is not solid", {"3#"}, {kBoxAutomatic, kShapePrecise, 84, {}}, {1, 0, 1, 0},
       {".#"}},
      {"rectangle over the automatic box", blob, {kBoxAutomatic, kShapeRectangle, 0, {}}, {1, 1, 4, 3},
       {"......", ".####.", ".####.", ".####.", "......"}},
      {"full box", blob, {kBoxFull, kShapeRectangle, 0, {}}, {0, 0, 5, 4},
       {"######", "######", "######", "######", "######"}},
      {"manual box is clamped to the image", blob, {kBoxManual, kShapeRectangle, 0, {-3, 3, 2, 40}}, {0, 3, 2, 4},
       {"......", "......", "......", "###...", "###..."}},
      {"precise inside a manual box", blob, {kBoxManual, kShapePrecise, 0, {2, 0, 5, 4}}, {2, 0, 5, 4},
       {"......", "..##..", "..###.", "..#...", "......"}},
      {"ellipse of a 5 x 5 box", {".....", ".....", "..#..", ".....", "....."}, {kBoxFull, kShapeEllipse, 0, {}},
       {0, 0, 4, 4}, {".###.", "#####", "#####", "#####", ".###."}},
      {"diamond of a 5 x 5 box", {".....", ".....", ".....", ".....", "....."}, {kBoxFull, kShapeDiamond, 0, {}},
       {0, 0, 4, 4}, {"..#..", ".###.", "#####", ".###.", "..#.."}},
      {"ellipse of a one-pixel box is that pixel", {"...", ".#.", "..."}, {kBoxAutomatic, kShapeEllipse, 0, {}},
       {1, 1, 1, 1}, {"...", ".#.", "..."}},
      {"fully transparent: empty box, no bits", {"...", "..."}, {kBoxAutomatic, kShapePrecise, 0, {}},
       {2, 1, 0, 0}, {"...", "..."}},
      {"fully transparent with a rectangle shape stays empty", {"...", "..."},
       {kBoxAutomatic, kShapeRectangle, 0, {}}, {2, 1, 0, 0}, {"...", "..."}},
      {"an unknown shape counts as precise", {".#"}, {kBoxFull, 9, 0, {}}, {0, 0, 1, 0}, {".#"}},
  };
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.name);
    TMask mask = BuildMask(Picture(c.image), c.params);
    EXPECT_EQ(mask.Width, static_cast<int32_t>(c.image[0].size()));
    EXPECT_EQ(mask.Height, static_cast<int32_t>(c.image.size()));
    EXPECT_EQ(mask.Box(), c.box);
    EXPECT_EQ(Bits(mask), c.bits);
  }
}

// Here the box is all zeros, not (w - 1, h - 1, 0, 0) as for a transparent image. That box holds
// (0, 0), so Solid has to check the mask's size before it looks at any bit.
TEST(SpriteMask, EmptyImageGivesTheEmptyMask) {
  TMask mask = BuildMask(TBitmap32(), MaskParams{kBoxFull, kShapeRectangle, 0, {}});
  EXPECT_EQ(mask.Width, 0);
  EXPECT_EQ(mask.Height, 0);
  EXPECT_EQ(mask.Box(), (TBox{0, 0, 0, 0}));
  EXPECT_FALSE(mask.Solid(0, 0));
}

struct SharedCase {
  const char* name;
  int32_t shape;
  std::vector<std::vector<std::string>> images;
  TBox box;
  std::vector<std::string> bits;
};

// The mask has the size of the first image, while its box is the union over all images and may
// reach beyond it: a 3 x 2 mask gets the box (0, 0, 4, 2). Filled shapes are drawn once from the
// union box. Combining the shapes of the single images would not do, as a lone pixel at (0, 2) or
// (4, 2) gives an ellipse of just that pixel.
TEST(SpriteMask, SharedMaskMergesEveryImage) {
  const std::vector<SharedCase> cases = {
      {"precise masks are or-ed", kShapePrecise, {{"#....", "....."}, {".....", "....#"}}, {0, 0, 4, 1},
       {"#....", "....#"}},
      {"a larger image adds only within the first image's area", kShapePrecise,
       {{"#..", "..."}, {"....#", "....#", "#...."}}, {0, 0, 4, 2}, {"#..", "..."}},
      {"rectangles cover the union box", kShapeRectangle, {{"#....", "....."}, {".....", "...#."}}, {0, 0, 3, 1},
       {"####.", "####."}},
      {"the ellipse of the union box replaces the bits", kShapeEllipse,
       {{".....", ".....", "#....", ".....", "....."}, {".....", ".....", "....#", ".....", "....."},
        {"..#..", ".....", ".....", ".....", "..#.."}},
       {0, 0, 4, 4}, {".###.", "#####", "#####", "#####", ".###."}},
  };
  for (const SharedCase& c : cases) {
    SCOPED_TRACE(c.name);
    CSprite sprite;
    for (const auto& rows : c.images) sprite.Images.push_back(Picture(rows));
    sprite.CreateMasks(false, MaskParams{kBoxAutomatic, c.shape, 0, {}});
    // Stops the case before Masks[0] is used if no mask was made.
    ASSERT_EQ(sprite.Masks.size(), 1u);
    EXPECT_EQ(sprite.Masks[0].Box(), c.box);
    EXPECT_EQ(Bits(sprite.Masks[0]), c.bits);
    EXPECT_EQ(sprite.BBox(), c.box);
  }
}

TEST(SpriteMask, SpriteBoxOfSeparateMasks) {
  CSprite sprite;
  // The boxes are (1, 1, 1, 1) and (3, 2, 3, 2); the sprite's box takes the smallest left and top
  // and the largest right and bottom, giving (1, 1, 3, 2).
  sprite.Images = {Picture({"....", ".#..", "...."}), Picture({"....", "....", "...#"})};
  sprite.CreateMasks(true, MaskParams());
  ASSERT_EQ(sprite.Masks.size(), 2u);
  EXPECT_EQ(sprite.Masks[0].Box(), (TBox{1, 1, 1, 1}));
  EXPECT_EQ(sprite.BBox(), (TBox{1, 1, 3, 2}));

  // Fully transparent images keep the empty box (w - 1, h - 1, 0, 0).
  CSprite clear;
  clear.Images = {Picture({"...", "..."}), Picture({"...", "..."})};
  clear.CreateMasks(true, MaskParams());
  // The union has to start from a mask's own box or from extreme values; starting from zeros would
  // turn (2, 1, 0, 0) into a box that holds pixel (0, 0).
  EXPECT_EQ(clear.BBox(), (TBox{2, 1, 0, 0}));

  CSprite none;
  none.CreateMasks(true, MaskParams());
  EXPECT_TRUE(none.Masks.empty());
  EXPECT_EQ(none.BBox(), (TBox{0, 0, 0, 0}));
  // A sprite without images reports a size of 1 x 1, although it has no masks and its box is all
  // zeros.
  EXPECT_EQ(none.Width(), 1);
  EXPECT_EQ(none.Height(), 1);
}

// The remainder in C++ keeps the sign of the index: -5 % 4 is -1, and adding the count gives 3.
// INT64_MIN is a multiple of 4 and wraps to 0, but its sign cannot be flipped without overflow, so
// wrapping must not go through the absolute value.
TEST(SpriteMask, SubImagesWrapBothWays) {
  CSprite sprite;
  for (int i = 0; i < 4; ++i) sprite.Images.push_back(Picture({std::string(size_t(i) + 1, '#')}));
  sprite.CreateMasks(true, MaskParams());
  const struct {
    int64_t index;
    int32_t want;
  } cases[] = {{0, 0}, {3, 3}, {4, 0}, {-1, 3}, {-4, 0}, {-5, 3}, {INT64_MIN, 0}, {INT64_MAX, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(sprite.SubImage(c.index), c.want);
    // Addresses are compared, so MaskFor must return the element held in Masks and not a copy.
    EXPECT_EQ(sprite.MaskFor(c.index), &sprite.Masks[size_t(c.want)]);
  }
  sprite.CreateMasks(false, MaskParams());
  // A shared mask serves every sub-image, whatever the index.
  EXPECT_EQ(sprite.MaskFor(-1), &sprite.Masks[0]);
  // Having no masks gives a null pointer, which callers must check before use.
  EXPECT_EQ(CSprite().MaskFor(0), nullptr);
}

}  // namespace
}  // namespace vorlan
