// Pixel hit tests against a sprite's masks under position, origin, scale and
// rotation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "base/numbers.h"
#include "resources/sprite.h"

namespace vorlan {
namespace {

// Tests points, rectangles, ellipses, lines and whole sprites against the solid pixels of a
// sprite's mask. MaskSprite turns rows of text into a sprite with masks, and Place works out the
// transform, including the box in room pixels, that the Hit methods take. That box limits the
// search, so it has to agree with the position, scale and angle beside it; one test shrinks it on
// purpose to show this. Expected results are written in room pixels, mostly for the kDiagonal
// picture placed at (10, 20) with origin (1, 1).
CSprite MaskSprite(const std::vector<std::string>& rows, int32_t ox, int32_t oy) {
  CSprite sprite;
  // The size comes from the first row, so there must be at least one row and no later row may be
  // longer than it.
  TBitmap32 image(static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size()));
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x)
      image.At(int32_t(x), int32_t(y)) = rows[y][x] == '#' ? 0xFF000000u : 0;
  sprite.Images.push_back(image);
  sprite.XOrigin = ox;
  sprite.YOrigin = oy;
  // With a full box, precise shape and tolerance 0, the one shared mask is solid exactly where the
  // picture has '#'.
  sprite.CreateMasks(false, MaskParams{kBoxFull, kShapePrecise, 0, {}});
  return sprite;
}

// The instance's box in room pixels, as instances compute it.
TInstanceTransform Place(const CSprite& s, double x, double y, double xscale = 1, double yscale = 1,
                         double angle = 0) {
  TInstanceTransform t{x, y, {}, xscale, yscale, angle};
  double l = s.BBoxLeft, tp = s.BBoxTop, r = s.BBoxRight, b = s.BBoxBottom, ox = s.XOrigin, oy = s.YOrigin;
  if (angle == 0) {
    // The far side is taken one past the last mask pixel, scaled, then moved back by one room
    // pixel. For columns 0 to 3 with origin 1, scale 2 and x 10, left is (0 - 1) * 2 + 10 = 8 and
    // right is (3 - 1 + 1) * 2 + 10 - 1 = 15: eight room pixels for four mask pixels.
    int32_t left = RoundToInt((l - ox) * xscale + x), right = RoundToInt((r - ox + 1) * xscale + x - 1);
    int32_t top = RoundToInt((tp - oy) * yscale + y), bottom = RoundToInt((b - oy + 1) * yscale + y - 1);
    // A negative scale swaps the sides: at xscale -1 the same columns give left 11 and right 6, so
    // the pairs must be put back in order.
    t.Box = {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
  } else {
    // These are the unrotated sides relative to the origin; the position is added only after
    // turning them.
    double x0 = (l - ox) * xscale, x1 = (r - ox + 1) * xscale - 1;
    double y0 = (tp - oy) * yscale, y1 = (b - oy + 1) * yscale - 1;
    double c = std::cos(angle * std::numbers::pi / 180), s_ = std::sin(angle * std::numbers::pi / 180);
    // Room y grows downwards, so at 90 degrees what lies right of the origin turns upwards: y
    // takes the sine term with a minus, and its smallest value therefore uses the largest sine
    // term. Picking the extreme of each term separately encloses all four corners whatever the
    // signs of scale, sine and cosine.
    t.Box = {RoundToInt(x + std::min(c * x0, c * x1) + std::min(s_ * y0, s_ * y1)),
             RoundToInt(y + std::min(c * y0, c * y1) - std::max(s_ * x0, s_ * x1)),
             RoundToInt(x + std::max(c * x0, c * x1) + std::max(s_ * y0, s_ * y1)),
             RoundToInt(y + std::max(c * y0, c * y1) - std::min(s_ * x0, s_ * x1))};
  }
  return t;
}

// Mask pixel (0, 0) lands on room pixel (9, 19) at (10, 20) with origin (1, 1).
const std::vector<std::string> kDiagonal = {
    "#...",
    ".#..",
    "..##",
    "...#",
};

// x and y place the sprite; px and py are the room pixel that is tested.
struct PointCase {
  const char* name;
  double x, y, xscale, yscale, angle;
  int32_t px, py;
  bool hit;
};

// A room pixel is traced back to the mask by undoing position, rotation and scale, then adding the
// origin and rounding down. At scale 2, pixel 7 gives (7 - 10) / 2 + 1 = -0.5, which must become
// -1 and miss; cutting it to 0 would hit. Rotated by 90 degrees, pixel (11, 19) gives (1.5, 1.5),
// so mask (1, 1). Halves in the position round to the even neighbour, and a scale of 0 cannot be
// undone, so it never hits.
TEST(SpriteHit, PointUnderPositionScaleAndRotation) {
  const CSprite sprite = MaskSprite(kDiagonal, 1, 1);
  const std::vector<PointCase> cases = {
      {"origin pixel maps to mask (0, 0)", 10, 20, 1, 1, 0, 9, 19, true},
      {"mask (1, 0) is clear", 10, 20, 1, 1, 0, 10, 19, false},
      {"mask (3, 2)", 10, 20, 1, 1, 0, 12, 21, true},
      {"left of the mask", 10, 20, 1, 1, 0, 8, 19, false},
      {"below the mask", 10, 20, 1, 1, 0, 12, 23, false},
      {"position 10.5 rounds to 10", 10.5, 20, 1, 1, 0, 9, 19, true},
      {"position 11.5 rounds to 12", 11.5, 20, 1, 1, 0, 9, 19, false},
      {"position 9.5 rounds to 10", 9.5, 19.5, 1, 1, 0, 9, 19, true},
      {"scale 2: two room pixels a mask pixel", 10, 20, 2, 2, 0, 8, 18, true},
      {"scale 2: floor of -0.5 is -1", 10, 20, 2, 2, 0, 7, 17, false},
      {"scale 2: mask (1, 1)", 10, 20, 2, 2, 0, 11, 21, true},
      {"scale 2: mask (1, 0)", 10, 20, 2, 2, 0, 11, 19, false},
      {"mirrored: mask (0, 0) right of x", 10, 20, -1, 1, 0, 11, 19, true},
      {"mirrored: mask (2, 0)", 10, 20, -1, 1, 0, 9, 19, false},
      {"scale 0 maps nowhere", 10, 20, 0, 1, 0, 10, 20, false},
      {"both scales 0", 10, 20, 0, 0, 0, 10, 20, false},
      {"rotated 90 at scale 2: mask (1, 1)", 10, 20, 2, 2, 90, 11, 19, true},
      {"rotated 90 at scale 2: mask (0, 0)", 10, 20, 2, 2, 90, 9, 21, true},
      {"rotated 90 at scale 2: mask (0, 1)", 10, 20, 2, 2, 90, 11, 21, false},
      {"rotated 90 at scale 2: mask (3, 3)", 10, 20, 2, 2, 90, 15, 15, true},
      {"rotated 90 at scale 2: mask (2, 3)", 10, 20, 2, 2, 90, 15, 17, false},
      {"rotated with scale 0", 10, 20, 0, 2, 90, 11, 19, false},
  };
  for (const PointCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sprite.HitPoint(Place(sprite, c.x, c.y, c.xscale, c.yscale, c.angle), 0, c.px, c.py), c.hit);
  }
}

// The numbers a, b and c, d are two opposite corners or the two ends of a line, and may come in
// either order.
struct RegionCase {
  const char* name;
  enum { kRectangle, kEllipse, kLine } test;
  int32_t a, b, c, d;
  bool hit;
};

// The line cases fix which pixel is taken between two columns. From (10, 19) to (9, 22) the line
// is at x 9.67 in row 20; taking column 10 there would hit the solid mask (1, 1), yet a miss is
// expected. The shallow line is at y 19.5 in column 11, where both neighbouring mask pixels are
// clear.
TEST(SpriteHit, RectanglesEllipsesAndLines) {
  const CSprite sprite = MaskSprite(kDiagonal, 1, 1);
  const CSprite corner = MaskSprite({"#...", "....", "....", "...."}, 1, 1);
  const TInstanceTransform t = Place(sprite, 10, 20);
  // Every case below is written against this box, so a wrong one stops the test here.
  ASSERT_EQ(t.Box, (TBox{9, 19, 12, 22}));
  const std::vector<RegionCase> cases = {
      {"rectangle over clear pixels", RegionCase::kRectangle, 10, 19, 11, 19, false},
      {"rectangle reaching a solid pixel", RegionCase::kRectangle, 10, 19, 11, 20, true},
      {"rectangle given right to left", RegionCase::kRectangle, 12, 22, 10, 20, true},
      {"rectangle outside the box", RegionCase::kRectangle, 0, 0, 5, 5, false},
      {"rectangle around everything", RegionCase::kRectangle, -100, -100, 100, 100, true},
      {"ellipse around the diagonal", RegionCase::kEllipse, 9, 19, 12, 22, true},
      {"zero-height ellipse is a row", RegionCase::kEllipse, 9, 21, 12, 21, true},
      {"zero-width ellipse over clear pixels", RegionCase::kEllipse, 10, 19, 10, 19, false},
      {"vertical line on column 0", RegionCase::kLine, 9, 19, 9, 22, true},
      {"one-pixel line on a clear pixel", RegionCase::kLine, 10, 19, 10, 19, false},
      {"horizontal line beyond the box", RegionCase::kLine, 0, 19, 20, 19, true},
      {"the diagonal itself", RegionCase::kLine, 9, 19, 12, 22, true},
      {"shallow line above the diagonal", RegionCase::kLine, 10, 19, 12, 20, false},
      {"steep line along column 0 below the corner", RegionCase::kLine, 10, 19, 9, 22, false},
      {"steep line meeting mask (1, 1) between samples", RegionCase::kLine, 10, 19, 12, 22, true},
      {"line given right to left", RegionCase::kLine, 12, 22, 9, 19, true},
  };
  for (const RegionCase& c : cases) {
    SCOPED_TRACE(c.name);
    bool hit = c.test == RegionCase::kRectangle ? sprite.HitRectangle(t, 0, c.a, c.b, c.c, c.d)
               : c.test == RegionCase::kEllipse ? sprite.HitEllipse(t, 0, c.a, c.b, c.c, c.d)
                                                 : sprite.HitLine(t, 0, c.a, c.b, c.c, c.d);
    EXPECT_EQ(hit, c.hit);
  }
  // The corner pixel lies in the rectangle but outside its ellipse.
  EXPECT_TRUE(corner.HitRectangle(t, 0, 9, 19, 12, 22));
  EXPECT_FALSE(corner.HitEllipse(t, 0, 9, 19, 12, 22));
  EXPECT_TRUE(corner.HitEllipse(t, 0, 9, 19, 9, 22)) << "a zero-width ellipse is tested as its column";
}

TEST(SpriteHit, OnlyTheInstanceBoxIsVisited) {
  const CSprite sprite = MaskSprite(kDiagonal, 1, 1);
  TInstanceTransform t = Place(sprite, 10, 20);
  t.Box = {9, 19, 9, 19};  // just mask pixel (0, 0)
  // Room pixel (10, 20) is the solid mask pixel (1, 1) and lies in the rectangle, but it is
  // outside the box, so it must not be found.
  EXPECT_FALSE(sprite.HitRectangle(t, 0, 10, 20, 12, 22));
  EXPECT_FALSE(sprite.HitLine(t, 0, 10, 20, 12, 22));
  EXPECT_TRUE(sprite.HitRectangle(t, 0, 0, 0, 100, 100));
}

// At scale 2 the dot covers two by two room pixels. Placed at (10, 19) it reaches (10, 20), which
// is mask (1, 1); at (11, 19) it covers only mask columns 2 and 3 in rows 0 and 1, all clear.
TEST(SpriteHit, SpriteAgainstSprite) {
  const CSprite sprite = MaskSprite(kDiagonal, 1, 1);
  const CSprite dot = MaskSprite({"#"}, 0, 0);
  const TInstanceTransform t = Place(sprite, 10, 20);
  const struct {
    const char* name;
    double x, y, scale;
    bool hit;
  } cases[] = {
      {"on mask (0, 0)", 9, 19, 1, true},
      {"on a clear pixel", 10, 19, 1, false},
      {"on mask (3, 3)", 12, 22, 1, true},
      {"outside", 13, 22, 1, false},
      {"scaled dot covers mask (1, 1)", 10, 19, 2, true},
      {"scaled dot over clear pixels only", 11, 19, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TInstanceTransform d = Place(dot, c.x, c.y, c.scale, c.scale);
    EXPECT_EQ(sprite.HitSprite(t, 0, dot, d, 0), c.hit);
    EXPECT_EQ(dot.HitSprite(d, 0, sprite, t, 0), c.hit) << "the test is symmetric";
  }
  // Without images there is no mask to test, so each call has to answer no even with a box that
  // holds the point.
  CSprite empty;
  EXPECT_FALSE(empty.HitSprite(t, 0, sprite, t, 0));
  EXPECT_FALSE(empty.HitPoint(t, 0, 9, 19));
  EXPECT_FALSE(empty.HitRectangle(t, 0, -100, -100, 100, 100));
}

// Scaled a million times a mask covers 10^12 room pixels per cell; the
// tests must answer as for the cells, without visiting every pixel.
TEST(SpriteHit, EnormousScalesAnswerByTheirCells) {
  // With origin 0 at position 0, mask cell n covers room pixels from n million up to the next
  // million. The fractions in the cases keep each region's edges well inside a cell.
  const CSprite sprite = MaskSprite(kDiagonal, 0, 0);
  constexpr double k = 1e6;
  const TInstanceTransform t = Place(sprite, 0, 0, k, k);
  const struct {
    const char* name;
    double l, t, r, b;
    bool hit;
  } cases[] = {
      {"clear cells (1, 0) to (3, 0)", 1.2 * k, 0.2 * k, 3.8 * k, 0.8 * k, false},
      {"clear cells (0, 1) to (0, 3)", 0.2 * k, 1.2 * k, 0.8 * k, 3.8 * k, false},
      {"reaching cell (1, 1)", 0.2 * k, 1.5 * k, 1.8 * k, 3.8 * k, true},
      {"whole mask", -k, -k, 5 * k, 5 * k, true},
      {"past the mask", 4.1 * k, 0, 9 * k, 9 * k, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sprite.HitRectangle(t, 0, RoundToInt(c.l), RoundToInt(c.t), RoundToInt(c.r), RoundToInt(c.b)), c.hit);
  }
  // Two such masks overlapping on clear cells only, then on (2, 2).
  const TInstanceTransform shifted = Place(sprite, 2 * k, 0, k, k);
  // The masks share room columns 2 and 3. The first is solid there in rows 2 and 3, the shifted
  // one in rows 0 and 1, so no cell is solid in both.
  EXPECT_FALSE(sprite.HitSprite(t, 0, sprite, shifted, 0));
  const TInstanceTransform diagonal = Place(sprite, k, k, k, k);
  EXPECT_TRUE(sprite.HitSprite(t, 0, sprite, diagonal, 0));
  // Near the end of the integer range, where the boxes reach it.
  const TInstanceTransform far = Place(sprite, 2140000000.0, 2140000000.0, k, k);
  EXPECT_FALSE(sprite.HitSprite(far, 0, sprite, Place(sprite, 2140000000.0 + 2 * k, 2140000000.0, k, k), 0));
  EXPECT_TRUE(sprite.HitSprite(far, 0, sprite, Place(sprite, 2140000000.0 + k, 2140000000.0 + k, k, k), 0));
}

// Image i is solid in column i alone, so the column that hits tells which mask was used. Indices
// wrap around the four images: 6 selects image 2.
TEST(SpriteHit, SeparateMasksFollowTheSubImage) {
  CSprite sprite;
  for (int i = 0; i < 4; ++i) {
    TBitmap32 image(4, 1);
    image.At(i, 0) = 0xFF000000u;
    sprite.Images.push_back(image);
  }
  sprite.CreateMasks(true, MaskParams{kBoxFull, kShapePrecise, 0, {}});
  TInstanceTransform t{0, 0, {0, 0, 3, 0}, 1, 1, 0};
  EXPECT_TRUE(sprite.HitPoint(t, 2, 2, 0));
  EXPECT_FALSE(sprite.HitPoint(t, 2, 3, 0));
  EXPECT_TRUE(sprite.HitPoint(t, -1, 3, 0)) << "sub-image -1 is image 3";
  EXPECT_TRUE(sprite.HitPoint(t, 6, 2, 0));
  // Building again replaces the four masks with one, in which the solid pixels of all the images
  // are combined.
  sprite.CreateMasks(false, MaskParams{kBoxFull, kShapePrecise, 0, {}});
  for (int32_t x = 0; x < 4; ++x) EXPECT_TRUE(sprite.HitPoint(t, 0, x, 0)) << "the shared mask holds every image";
}

}  // namespace
}  // namespace vorlan
