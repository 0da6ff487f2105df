// Frames of the built-in transitions drawn from two surfaces, read back.
#include <gtest/gtest.h>

#include "graphics/gfx_fixture.h"
#include "graphics/transitions.h"

namespace vorlan::testing_gfx {
namespace {

constexpr uint32_t kRedRgb = 0xFF0000u;
constexpr uint32_t kBlueRgb = 0x0000FFu;
constexpr uint32_t kBlackRgb = 0x000000u;

class TransitionTest : public GfxTest {
 protected:
  void MakePictures() {
    old_ = g->Surfaces.CreateSurface(kW, kH);
    neu_ = g->Surfaces.CreateSurface(kW, kH);
    ASSERT_GE(old_, 0);
    ASSERT_GE(neu_, 0);
    ASSERT_TRUE(g->Surfaces.SetTarget(old_));
    g->Draw.Clear(255, 1);  // red
    ASSERT_TRUE(g->Surfaces.SetTarget(neu_));
    g->Draw.Clear(16711680, 1);  // blue
    g->Surfaces.ResetTarget();
  }
  static constexpr int32_t kW = 64, kH = 48;
  int32_t old_ = -1, neu_ = -1;
};

struct FrameCase {
  int32_t kind;
  double t;
  int32_t x, y;
  uint32_t rgb;
};

TEST_F(TransitionTest, BuiltinKindsPlaceTheTwoPictures) {
  VORLAN_NEED_GL();
  MakePictures();
  const FrameCase cases[] = {
      {1, 0.5, 10, 10, kBlueRgb},  {1, 0.5, 50, 10, kRedRgb},   // grows from the left
      {2, 0.5, 10, 10, kRedRgb},   {2, 0.5, 50, 10, kBlueRgb},  // from the right
      {3, 0.5, 10, 10, kBlueRgb},  {3, 0.5, 10, 40, kRedRgb},   // from the top
      {4, 0.5, 10, 10, kRedRgb},   {4, 0.5, 10, 40, kBlueRgb},  // from the bottom
      {5, 0.5, 32, 24, kBlueRgb},  {5, 0.5, 4, 4, kRedRgb},     // from the centre
      {6, 0.25, 10, 10, kBlueRgb}, {6, 0.25, 20, 10, kRedRgb},  // slides in from the left
      {9, 0.25, 10, 40, kBlueRgb}, {9, 0.25, 10, 30, kRedRgb},  // from the bottom
      {14, 0.5, 50, 10, kRedRgb},  {14, 0.5, 10, 10, kBlueRgb}, // pushes old to the right
      {15, 0.5, 10, 10, kRedRgb},  {15, 0.5, 50, 10, kBlueRgb},
      {21, 0.5, 30, 20, kBlackRgb}, {21, 0.25, 30, 20, 0x800000u}, {21, 1.0, 30, 20, kBlueRgb},
      {18, 0.0, 30, 20, kRedRgb},  {18, 1.0, 1, 1, kBlueRgb},   {19, 1.0, 62, 46, kBlueRgb},
      {18, 0.25, 2, 2, kRedRgb},   {18, 0.25, 32, 24, kBlueRgb},
      {10, 1.0, 40, 20, kBlueRgb}, {10, 0.0, 40, 20, kRedRgb},
  };
  for (const FrameCase& c : cases) {
    g->Draw.Clear(0x00FF00, 1);
    DrawBuiltinTransition(*g, c.kind, old_, neu_, kW, kH, c.t, 80);
    EXPECT_TRUE(Near(Pixel(c.x, c.y), c.rgb, 2))
        << "kind " << c.kind << " at t " << c.t << " (" << c.x << ", " << c.y << "): " << std::hex << Rgb(c.x, c.y);
  }
  // Kind 20 at the middle: half of each.
  g->Draw.Clear(0, 1);
  DrawBuiltinTransition(*g, 20, old_, neu_, kW, kH, 0.5, 80);
  EXPECT_TRUE(Near(Pixel(20, 20), 0x800080u, 2)) << std::hex << Rgb(20, 20);
}

TEST_F(TransitionTest, InterlacedKindsUncoverStrips) {
  VORLAN_NEED_GL();
  MakePictures();
  // Eight steps: strips 8 wide every 16 pixels appear during the first
  // half (k = 2 of 8: strips 0, 1, 2), the rest comes from the left after.
  g->Draw.Clear(0, 1);
  DrawBuiltinTransition(*g, 10, old_, neu_, kW, kH, 0.25, 8);
  EXPECT_EQ(Mask(0, 10, kW, 1).substr(0, kW), std::string(kW, '#'));  // both colours are not black
  EXPECT_TRUE(Near(Pixel(2, 10), kBlueRgb, 2));
  EXPECT_TRUE(Near(Pixel(10, 10), kRedRgb, 2));
  EXPECT_TRUE(Near(Pixel(18, 10), kBlueRgb, 2));
  EXPECT_TRUE(Near(Pixel(34, 10), kBlueRgb, 2));
  EXPECT_TRUE(Near(Pixel(50, 10), kRedRgb, 2));
  // Kind 13 (rows from the bottom): the last rows come first.
  g->Draw.Clear(0, 1);
  DrawBuiltinTransition(*g, 13, old_, neu_, kW, kH, 0.125, 8);
  EXPECT_TRUE(Near(Pixel(10, 2), kRedRgb, 2));
  EXPECT_TRUE(Near(Pixel(10, 38), kBlueRgb, 2)) << std::hex << Rgb(10, 38);
  g->Surfaces.FreeSurface(old_);
  g->Surfaces.FreeSurface(neu_);
}

TEST(TransitionKinds, ValidityAndCustomEntries) {
  CTransitions t;
  EXPECT_FALSE(t.Valid(0));
  EXPECT_TRUE(t.Valid(1));
  EXPECT_TRUE(t.Valid(21));
  EXPECT_FALSE(t.Valid(22));
  t.Define(22, 100003, "scr_fade");
  EXPECT_TRUE(t.Valid(22));
  ASSERT_NE(t.Custom(22), nullptr);
  EXPECT_EQ(t.Custom(22)->Name, "scr_fade");
  t.Define(3, 100004, "scr_other");
  EXPECT_EQ(t.Custom(3)->FunctionId, 100004);  // a custom entry wins over the built-in kind
  t.Define(1000000, 100004, "too_far");
  EXPECT_FALSE(t.Valid(1000000));
  t.Define(0, 100004, "zero");
  EXPECT_FALSE(t.Valid(0));
  t.SetSteps(0);
  EXPECT_EQ(t.Steps, 1);
  t.SetSteps(-5);
  EXPECT_EQ(t.Steps, 1);
}

}  // namespace
}  // namespace vorlan::testing_gfx
