// Shapes drawn into the back buffer and read back: which pixels they cover
// (pixel centres are whole numbers; edges through a centre belong to the
// shape on its top and left side only).
#include <cmath>
#include <functional>

#include "graphics/color.h"
#include "graphics/gfx_fixture.h"

namespace vorlan::testing_gfx {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

class ShapesTest : public GfxTest {
 protected:
  // Compares every pixel of a w x h area against a predicate.
  void ExpectCoverage(int32_t x0, int32_t y0, int32_t w, int32_t h, const std::function<bool(int, int)>& inside,
                      const std::string& what) {
    auto grab = g->Screen.GrabRegion(x0, y0, w, h);
    ASSERT_TRUE(grab.has_value());
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool lit = (grab->At(x, y) & 0xFFFFFFu) != 0;
        if (lit != inside(x0 + x, y0 + y) && wrong++ < 5)
          ADD_FAILURE() << what << ": pixel (" << x0 + x << ", " << y0 + y << ") " << (lit ? "lit" : "dark");
      }
    EXPECT_EQ(wrong, 0) << what << "\n" << Mask(x0, y0, w, h);
  }
};

TEST_F(ShapesTest, FilledRectanglesCoverTheirCornerPixelsWhicheverWayRound) {
  VORLAN_NEED_GL();
  struct Case {
    double x1, y1, x2, y2;
    int left, top, right, bottom;  // inclusive pixel range expected
  };
  const Case cases[] = {
      {10, 10, 20, 20, 10, 10, 20, 20},          // whole numbers: last row and column included
      {20, 20, 10, 10, 10, 10, 20, 20},          // corners swapped
      {20, 10, 10, 20, 10, 10, 20, 20},          // one pair swapped
      {10.5, 10.5, 20.5, 20.5, 11, 11, 20, 20},  // half way: centres 11..20 inside
      {10.2, 30, 12.8, 30, 11, 30, 12, 30},      // one row high
      {5, 5, 5, 5, 5, 5, 5, 5},                  // a single pixel
  };
  for (const Case& c : cases) {
    g->Draw.Clear(0, 1);
    g->Draw.Rectangle(c.x1, c.y1, c.x2, c.y2, kWhite, kWhite, kWhite, kWhite, false);
    ExpectCoverage(0, 0, 40, 40,
                   [&](int x, int y) { return x >= c.left && x <= c.right && y >= c.top && y <= c.bottom; },
                   "rectangle " + std::to_string(c.x1) + "," + std::to_string(c.y1));
  }
}

TEST_F(ShapesTest, RectangleOutlineIsTheRimOnly) {
  VORLAN_NEED_GL();
  g->Draw.Rectangle(10, 10, 20, 16, kWhite, kWhite, kWhite, kWhite, true);
  ExpectCoverage(5, 5, 20, 16,
                 [](int x, int y) {
                   const bool inBox = x >= 10 && x <= 20 && y >= 10 && y <= 16;
                   const bool rim = x == 10 || x == 20 || y == 10 || y == 16;
                   return inBox && rim;
                 },
                 "outline");
}

TEST_F(ShapesTest, RectangleCornerColoursStayWithTheirCorners) {
  VORLAN_NEED_GL();
  // Corners given from bottom-right to top-left: the first colour is still
  // the top-left one.
  g->Draw.Rectangle(40, 40, 0, 0, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu, false);
  EXPECT_TRUE(Near(Pixel(0, 0), 0xFFFF0000u, 8)) << std::hex << Pixel(0, 0);
  EXPECT_TRUE(Near(Pixel(40, 0), 0xFF00FF00u, 8)) << std::hex << Pixel(40, 0);
  EXPECT_TRUE(Near(Pixel(40, 40), 0xFF0000FFu, 8)) << std::hex << Pixel(40, 40);
  EXPECT_TRUE(Near(Pixel(0, 40), 0xFFFFFFFFu, 8)) << std::hex << Pixel(0, 40);
}

TEST_F(ShapesTest, TrianglesFollowTheTopLeftRule) {
  VORLAN_NEED_GL();
  struct Case {
    double p[6];
    std::function<bool(int, int)> inside;
  };
  const Case cases[] = {
      // The hypotenuse (right and bottom side) is left out.
      {{2, 2, 12, 2, 2, 12}, [](int x, int y) { return x >= 2 && y >= 2 && x + y < 14; }},
      {{2, 2, 12, 12, 2, 12}, [](int x, int y) { return x >= 2 && y < 12 && x < y; }},
      // The same triangle given the other way round.
      {{2, 12, 12, 12, 2, 2}, [](int x, int y) { return x >= 2 && y < 12 && x < y; }},
  };
  for (const Case& c : cases) {
    g->Draw.Clear(0, 1);
    g->Draw.Triangle(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], kWhite, kWhite, kWhite, false);
    ExpectCoverage(0, 0, 16, 16, c.inside, "triangle");
  }
}

TEST_F(ShapesTest, CirclePrecisionIsClampedAndRoundedDown) {
  VORLAN_NEED_GL();
  const std::pair<int, int> cases[] = {{2, 4}, {100, 64}, {27, 24}, {30, 28}, {63, 60}, {64, 64}, {4, 4}};
  for (auto [asked, got] : cases) {
    g->Draw.SetCirclePrecision(asked);
    EXPECT_EQ(g->Draw.CirclePrecision(), got) << asked;
  }
}

TEST_F(ShapesTest, CircleOfPrecisionFourIsADiamond) {
  VORLAN_NEED_GL();
  g->Draw.SetCirclePrecision(4);
  const int cx = 20, cy = 20, r = 8;
  g->Draw.Circle(cx, cy, r, kWhite, kWhite, false);
  // Edge pixels count only on the left-hand sides of the diamond.
  ExpectCoverage(0, 0, 40, 40,
                 [&](int x, int y) {
                   const int u = x - cx, v = y - cy, d = std::abs(u) + std::abs(v);
                   return d < r || (d == r && u < 0);
                 },
                 "diamond");
  // Its outline is four segments round the same diamond with nothing inside.
  g->Draw.Clear(0, 1);
  g->Draw.Circle(cx, cy, r, kWhite, kWhite, true);
  auto grab = g->Screen.GrabRegion(0, 0, 40, 40);
  ASSERT_TRUE(grab);
  int lit = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      if ((grab->At(x, y) & 0xFFFFFF) == 0) continue;
      ++lit;
      const int d = std::abs(x - cx) + std::abs(y - cy);
      EXPECT_TRUE(d >= r - 1 && d <= r) << x << "," << y;
    }
  EXPECT_GE(lit, 4 * r - 4);
}

TEST_F(ShapesTest, FilledCirclesLieBetweenTheirInnerAndOuterBounds) {
  VORLAN_NEED_GL();
  struct Case {
    int precision;
    double r;
  };
  for (const Case& c : {Case{24, 10}, Case{64, 15}, Case{8, 12}}) {
    g->Draw.Clear(0, 1);
    g->Draw.SetCirclePrecision(c.precision);
    g->Draw.Circle(32, 32, c.r, kWhite, kWhite, false);
    // The polygon's inner radius is r cos(pi / n).
    const double inner = c.r * std::cos(M_PI / c.precision);
    auto grab = g->Screen.GrabRegion(0, 0, 64, 64);
    ASSERT_TRUE(grab);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const double dist = std::hypot(x - 32, y - 32);
        const bool lit = (grab->At(x, y) & 0xFFFFFF) != 0;
        if (dist < inner - 0.01) EXPECT_TRUE(lit) << c.precision << " " << x << "," << y;
        if (dist > c.r + 0.01) EXPECT_FALSE(lit) << c.precision << " " << x << "," << y;
      }
  }
}

TEST_F(ShapesTest, CircleColoursGoFromCentreToRim) {
  VORLAN_NEED_GL();
  g->Draw.SetCirclePrecision(64);
  g->Draw.Circle(50, 50, 40, 0xFFFFFFFFu, 0xFF000000u, false);
  EXPECT_TRUE(Near(Pixel(50, 50), 0xFFFFFFFFu, 8));
  EXPECT_TRUE(Near(Pixel(70, 50), 0xFF808080u, 10)) << std::hex << Pixel(70, 50);
  EXPECT_TRUE(Near(Pixel(89, 50), 0xFF000000u, 12)) << std::hex << Pixel(89, 50);
}

TEST_F(ShapesTest, LinesAndPointsLightTheirPixels) {
  VORLAN_NEED_GL();
  g->Draw.Point(3, 4, kWhite);
  EXPECT_EQ(Rgb(3, 4), 0xFFFFFFu);
  EXPECT_EQ(Rgb(4, 4), 0u);
  EXPECT_EQ(Rgb(3, 3), 0u);

  g->Draw.Line(10, 10, 20, 10, kWhite, kWhite);
  // The end pixel is left for the next segment of a strip.
  for (int x = 10; x < 20; ++x) EXPECT_EQ(Rgb(x, 10), 0xFFFFFFu) << x;
  EXPECT_EQ(Rgb(9, 10), 0u);
  EXPECT_EQ(Rgb(15, 9), 0u);
  EXPECT_EQ(Rgb(15, 11), 0u);

  g->Draw.Line(30, 10, 30, 20, kWhite, kWhite);
  for (int y = 10; y < 20; ++y) EXPECT_EQ(Rgb(30, y), 0xFFFFFFu) << y;
  EXPECT_EQ(Rgb(31, 15), 0u);
}

TEST_F(ShapesTest, WideLinesAreRectanglesAcrossTheLine) {
  VORLAN_NEED_GL();
  g->Draw.LineWidth(10, 20, 30, 20, 4, kWhite, kWhite);
  ExpectCoverage(0, 10, 40, 20, [](int x, int y) { return x >= 10 && x < 30 && y >= 18 && y < 22; }, "wide line");
  g->Draw.Clear(0, 1);
  g->Draw.LineWidth(5, 5, 5, 5, 4, kWhite, kWhite);
  EXPECT_EQ(Mask(0, 0, 10, 10).find('#'), std::string::npos) << "a line of no length draws nothing";
}

TEST_F(ShapesTest, ArrowHeadIsNoLongerThanTheLine) {
  VORLAN_NEED_GL();
  g->Draw.SetColor(16777215);
  g->Draw.Arrow(10, 20, 20, 20, 50);
  // Head size 10: the back corners stand at x 10, y 20 -/+ 3.33.
  EXPECT_EQ(Rgb(11, 18), 0xFFFFFFu);
  EXPECT_EQ(Rgb(11, 22), 0xFFFFFFu);
  EXPECT_EQ(Rgb(9, 18), 0u);
  EXPECT_EQ(Rgb(21, 20), 0u);
}

TEST_F(ShapesTest, HealthbarColourAndLength) {
  VORLAN_NEED_GL();
  struct Case {
    double amount;
    int32_t direction;
    uint32_t colour;  // RGB expected inside the bar
    int lastLitX;     // along the bar's row 5 (direction 0)
  };
  // mincol red, maxcol blue: the middle is (128, 0, 128).
  const Case cases[] = {
      {150, 0, 0x0000FF, 100},  // clamped to 100: full bar in maxcol
      {50, 0, 0x800080, 50},
      {0, 0, 0xFF0000, 0},
  };
  for (const Case& c : cases) {
    g->Draw.Clear(0, 1);
    g->Draw.Healthbar(0, 0, 100, 10, c.amount, 0, 255, 16711680, c.direction, false, false);
    EXPECT_TRUE(Near(Pixel(0, 5), 0xFF000000u | c.colour, 1)) << c.amount << " " << std::hex << Pixel(0, 5);
    EXPECT_NE(Rgb(c.lastLitX, 5), 0u) << c.amount;
    if (c.lastLitX < 100) EXPECT_EQ(Rgb(c.lastLitX + 1, 5), 0u) << c.amount;
  }
  // From the bottom: the top rows stay dark at 50.
  g->Draw.Clear(0, 1);
  g->Draw.Healthbar(0, 0, 10, 100, 50, 0, 255, 255, 3, false, false);
  EXPECT_EQ(Rgb(5, 40), 0u);
  EXPECT_NE(Rgb(5, 60), 0u);
}

TEST_F(ShapesTest, RoundRectStaysInsideItsBoxAndFillsTheMiddle) {
  VORLAN_NEED_GL();
  g->Draw.RoundRect(10, 10, 50, 30, kWhite, kWhite, false);
  EXPECT_EQ(Rgb(30, 10), 0xFFFFFFu);  // middle of the top edge
  EXPECT_EQ(Rgb(10, 20), 0xFFFFFFu);  // middle of the left edge
  EXPECT_EQ(Rgb(10, 10), 0u);         // the corner is cut
  EXPECT_EQ(Rgb(9, 20), 0u);
  EXPECT_EQ(Rgb(51, 20), 0u);
  g->Draw.Clear(0, 1);
  g->Draw.RoundRect(10, 10, 50, 30, kWhite, kWhite, true);
  EXPECT_EQ(Rgb(30, 20), 0u);  // outline only
  EXPECT_EQ(Rgb(30, 10), 0xFFFFFFu);
}

TEST_F(ShapesTest, ButtonShadesTheEdgesAndFillsTheFace) {
  VORLAN_NEED_GL();
  g->Draw.SetColor(255);  // red face
  g->Draw.Button(0, 0, 20, 20, true);
  EXPECT_EQ(Rgb(1, 0), 0xFFFFFFu);   // lit top-left
  EXPECT_EQ(Rgb(19, 19), 0x808080u);  // shaded bottom-right
  EXPECT_EQ(Rgb(10, 10), 0xFF0000u);  // the face in the drawing colour
}

}  // namespace
}  // namespace vorlan::testing_gfx
