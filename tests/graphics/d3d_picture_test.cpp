// 3D scenes played by the real player headless, each screenshot compared
// with a reference picture that was inspected by eye when it was made.
#include <gtest/gtest.h>

#include <string>

#include "graphics/picture_game.h"

namespace vorlan::testing_gfx {
namespace {

// Rasterisation of slanted edges and lighting in floats may differ by a
// step between GL implementations; a few edge pixels may differ more.
constexpr int kTolerance = 6;
constexpr int64_t kEdgePixels = 40;
// The rooms' colour (dark blue) as a pixel.
constexpr uint32_t kBackground = 0x000040u;

// A game of one object: `create` switches 3D mode on, `draw` draws the
// scene. The room is 160 x 120 with a dark blue background.
std::optional<TBitmap32> Scene(PictureProject& p, const std::string& create, const std::string& draw) {
  p.Object("obj_scene", "", {{"create", 0, create}, {"draw", 0, draw}});
  p.Room("room0", R"({"width": 160, "height": 120, "background_color": 4194304,
    "instances": [{"object": "obj_scene", "x": 0, "y": 0}]})");
  return p.Shoot(2, 1);
}

void CheckerTexture(PictureProject& p) {
  p.Png("backgrounds/check.png", Checker(32, 32, 8, 0xFFE0E0E0u, 0xFFC03020u));
  p.Backgrounds = {R"({"name": "bg_check", "image": "backgrounds/check.png"})"};
}

TEST(D3DPictures, LitBlock) {
  PictureProject p("d3d_lit_block");
  // Three faces in view, each lit by the sun at its own angle; culling on
  // keeps the faces that look outwards.
  auto shot = Scene(p, R"(
d3d_start();
d3d_set_culling(true);
d3d_set_lighting(true);
d3d_light_define_direction(0, 1, 0.5, -0.75, c_white);
d3d_light_enable(0, true);
)",
                    R"(
d3d_set_projection_ext(-70, -50, 60, 0, 0, 0, 0, 0, 1, 60, 160 / 120, 1, 1000);
draw_set_color(c_white);
d3d_draw_block(-20, -20, -20, 20, 20, 20, -1, 1, 1);
)");
  ASSERT_TRUE(shot);
  ExpectMatchesReference("d3d_lit_block", *shot, kTolerance, kEdgePixels);
}

TEST(D3DPictures, TexturedFloorAndWall) {
  PictureProject p("d3d_floor_wall");
  CheckerTexture(p);
  auto shot = Scene(p, "d3d_start(); tex = background_get_texture(bg_check);", R"(
d3d_set_projection_ext(-100, 0, 50, 0, 0, 0, 0, 0, 1, 60, 160 / 120, 1, 1000);
draw_set_color(c_white);
d3d_draw_floor(-40, -40, 0, 40, 40, 0, tex, 4, 4);
d3d_draw_wall(40, -40, 0, 40, 40, 40, tex, 2, 1);
)");
  ASSERT_TRUE(shot);
  ExpectMatchesReference("d3d_floor_wall", *shot, kTolerance, kEdgePixels);
}

TEST(D3DPictures, CylinderWithTwoStepsHasThree) {
  PictureProject p("d3d_cylinders");
  // The same cylinder twice, side by side in the flat projection, tipped
  // towards the viewer: 2 steps left, 3 right.
  auto shot = Scene(p, "d3d_start(); d3d_set_lighting(true); d3d_light_define_direction(0, 0, 0.3, 1, c_white); d3d_light_enable(0, true);", R"(
d3d_set_projection_ortho(0, 0, 160, 120, 0);
draw_set_color(c_white);
d3d_transform_set_rotation_x(60);
d3d_transform_add_translation(40, 60, 0);
d3d_draw_cylinder(-25, -25, -20, 25, 25, 20, -1, 1, 1, true, 2);
d3d_transform_set_rotation_x(60);
d3d_transform_add_translation(120, 60, 0);
d3d_draw_cylinder(-25, -25, -20, 25, 25, 20, -1, 1, 1, true, 3);
d3d_transform_set_identity();
)");
  ASSERT_TRUE(shot);
  // The halves match but for rounding on a few edge pixels.
  int32_t differing = 0, drawn = 0;
  for (int32_t y = 0; y < 120; ++y)
    for (int32_t x = 0; x < 80; ++x) {
      differing += shot->At(x, y) != shot->At(x + 80, y);
      drawn += (shot->At(x, y) & 0xFFFFFFu) != kBackground;
    }
  EXPECT_LE(differing, 6);
  EXPECT_GT(drawn, 1000);
  ExpectMatchesReference("d3d_cylinders", *shot, kTolerance, kEdgePixels);
}

TEST(D3DPictures, ConeAndEllipsoid) {
  PictureProject p("d3d_cone_ellipsoid");
  CheckerTexture(p);
  auto shot = Scene(p, R"(
d3d_start();
d3d_set_lighting(true);
d3d_light_define_point(0, -60, -60, 80, 400, c_white);
d3d_light_enable(0, true);
tex = background_get_texture(bg_check);
)",
                    R"(
d3d_set_projection_ext(-120, 0, 60, 0, 0, 10, 0, 0, 1, 60, 160 / 120, 1, 1000);
draw_set_color(c_yellow);
d3d_draw_cone(-20, -70, -20, 20, -30, 40, -1, 1, 1, true, 24);
draw_set_color(c_white);
d3d_draw_ellipsoid(-25, 10, -20, 25, 60, 30, tex, 4, 2, 16);
)");
  ASSERT_TRUE(shot);
  ExpectMatchesReference("d3d_cone_ellipsoid", *shot, kTolerance, kEdgePixels);
}

TEST(D3DPictures, FogAcrossAFloor) {
  PictureProject p("d3d_fog");
  CheckerTexture(p);
  // The floor runs away from the eye into grey fog: clear near, grey far.
  auto shot = Scene(p, "d3d_start(); tex = background_get_texture(bg_check); d3d_set_fog(true, c_gray, 40, 200);", R"(
d3d_set_projection_ext(0, 0, 20, 100, 0, 0, 0, 0, 1, 70, 160 / 120, 1, 1000);
draw_set_color(c_white);
d3d_draw_floor(0, -200, 0, 400, 200, 0, tex, 8, 8);
)");
  ASSERT_TRUE(shot);
  ExpectMatchesReference("d3d_fog", *shot, kTolerance, kEdgePixels);
  // Near the far edge of the floor (about 250 away) only the fog's grey
  // remains; at the bottom (about 20 away) the floor shows unfogged.
  const uint32_t far = shot->At(80, 50) & 0xFFFFFFu;
  EXPECT_NEAR(static_cast<int>(far & 255), 128, 3);
  EXPECT_NEAR(static_cast<int>((far >> 16) & 255), 128, 3);
  EXPECT_GE(static_cast<int>((shot->At(80, 115) >> 16) & 255), 0xC0);
}

TEST(D3DPictures, PerspectiveViewOfARoom) {
  PictureProject p("d3d_room");
  p.Png("sprites/box.png", Solid(24, 24, 0xFFFFFF00u));
  p.Png("sprites/red.png", Solid(24, 24, 0xFFFF0000u));
  p.Sprites = {R"({"name": "spr_box", "strip": "sprites/box.png"})",
               R"({"name": "spr_red", "strip": "sprites/red.png"})"};
  // Three boxes of one size at the depths 100, 0 and -60: the deeper the
  // smaller and the closer to the middle; the room stays the right way up.
  p.Object("obj_start", "", {{"create", 0, "d3d_start();"}});
  p.Object("obj_far", R"("sprite": "spr_box", "depth": 100)", {});
  p.Object("obj_mid", R"("sprite": "spr_box", "depth": 0)", {});
  p.Object("obj_near", R"("sprite": "spr_red", "depth": -60)", {});
  p.Room("room0", R"({"width": 160, "height": 120, "background_color": 4194304,
    "instances": [{"object": "obj_start", "x": 0, "y": 0}, {"object": "obj_far", "x": 10, "y": 10},
                  {"object": "obj_mid", "x": 120, "y": 10}, {"object": "obj_near", "x": 20, "y": 80}]})");
  auto shot = p.Shoot(2, 1);
  ASSERT_TRUE(shot);
  ExpectMatchesReference("d3d_room", *shot, kTolerance, kEdgePixels);
  // The box at depth 0 is where the flat view would show it.
  EXPECT_EQ(shot->At(130, 20) & 0xFFFFFFu, 0xFFFF00u);
  EXPECT_EQ(shot->At(121, 11) & 0xFFFFFFu, 0xFFFF00u);
  EXPECT_EQ(shot->At(146, 36) & 0xFFFFFFu, kBackground);
}

TEST(D3DPictures, TransformStack) {
  PictureProject p("d3d_stack");
  // A bar turned by 90 degrees and then moved 40 along x lies upright at
  // x 40; what the stack kept draws the plain bar again; the world is
  // restored by the pop for the last, moved bar.
  auto shot = Scene(p, "", R"(
draw_set_color(c_white);
d3d_transform_set_identity();
d3d_transform_stack_push();
d3d_transform_set_rotation_z(90);
d3d_transform_add_translation(40, 100, 0);
draw_rectangle(0, -4, 60, 4, false);
d3d_transform_stack_pop();
draw_set_color(c_lime);
draw_rectangle(60, 10, 120, 18, false);
d3d_transform_set_translation(0, 30, 0);
d3d_transform_stack_push();
d3d_transform_add_rotation_z(-30);
d3d_transform_add_translation(60, 40, 0);
draw_set_color(c_orange);
draw_rectangle(0, 0, 60, 8, false);
d3d_transform_stack_top();
draw_set_color(c_aqua);
draw_rectangle(60, 40, 120, 48, false);
d3d_transform_set_identity();
)");
  ASSERT_TRUE(shot);
  ExpectMatchesReference("d3d_stack", *shot, kTolerance, kEdgePixels);
  // Turned, then moved: the bar runs up from (40, 100) to (40, 40).
  EXPECT_EQ(shot->At(40, 70) & 0xFFFFFFu, 0xFFFFFFu);
  EXPECT_EQ(shot->At(70, 100) & 0xFFFFFFu, kBackground);
}

}  // namespace
}  // namespace vorlan::testing_gfx
