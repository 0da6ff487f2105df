// Particles drawn by the real player: the built-in shapes, drawing order,
// additive blending, systems a hair apart in depth, a system below the
// room's reach and one drawn by a draw event at its position, after which
// the blend mode is the normal one.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "graphics/picture_game.h"

namespace vorlan::testing_gfx {
namespace {

// Drops the top byte, so comparisons see the three colour channels and not alpha.
uint32_t Rgb(const TBitmap32& shot, int32_t x, int32_t y) { return shot.At(x, y) & 0xFFFFFFu; }

// Compares channel by channel, at shifts 0, 8 and 16, since a difference of the whole numbers
// would mix the channels. With tolerance 4, 0xC0C0C0 is near 0xBFBFBF because each channel is off
// by 1, while a single channel off by 5 is enough to fail.
bool Near(uint32_t actual, uint32_t expected, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int a = static_cast<int>((actual >> shift) & 255), e = static_cast<int>((expected >> shift) & 255);
    if (std::abs(a - e) > tolerance) return false;
  }
  return true;
}

TEST(ParticlePictures, ShapesOrderBlendingAndDepths) {
  PictureProject p("particles");
  p.Object("obj_parts", "", {{"create", 0, R"(
sq = part_type_create();
part_type_shape(sq, pt_shape_square);
part_type_size(sq, 0.25, 0.25, 0, 0);
// Two half-transparent squares in systems 0.004 apart in depth: each
// system is drawn once.
half = part_type_create();
part_type_shape(half, pt_shape_square);
part_type_size(half, 0.25, 0.25, 0, 0);
part_type_alpha1(half, 0.5);
a = part_system_create();
part_system_depth(a, 10);
b = part_system_create();
part_system_depth(b, 10.004);
part_particles_create(a, 30, 30, half, 1);
part_particles_create(b, 30, 30, half, 1);
// Newest on top, then oldest on top.
c = part_system_create();
part_particles_create_color(c, 70, 30, sq, c_red, 1);
part_particles_create_color(c, 76, 30, sq, c_lime, 1);
d = part_system_create();
part_system_draw_order(d, false);
part_particles_create_color(d, 70, 60, sq, c_red, 1);
part_particles_create_color(d, 76, 60, sq, c_lime, 1);
// Additive disks: yellow where red and green meet.
add = part_type_create();
part_type_shape(add, pt_shape_disk);
part_type_size(add, 0.3, 0.3, 0, 0);
part_type_blend(add, true);
part_particles_create_color(c, 130, 30, add, c_red, 1);
part_particles_create_color(c, 140, 30, add, c_lime, 1);
// Too deep for the room.
deep = part_system_create();
part_system_depth(deep, -200000000);
part_particles_create(deep, 200, 30, sq, 1);
// Drawn by the draw event, moved by its position; its additive particle
// leaves the normal blend mode behind.
own = part_system_create();
part_system_automatic_draw(own, false);
part_system_position(own, 10, 0);
part_particles_create_color(own, 170, 60, add, c_yellow, 1);
part_particles_create_color(own, 200, 60, sq, c_blue, 1);
// Every built-in shape, each in its own colour.
shapes = part_system_create();
for (i = 0; i < 14; i += 1) {
  st = part_type_create();
  part_type_shape(st, i);
  part_type_size(st, 0.45, 0.45, 0, 0);
  part_particles_create_color(shapes, 20 + 33 * (i mod 7), 100 + 40 * (i div 7), st, make_color_hsv(i * 18, 160, 255), 1);
}
)"},
                                   {"draw", 0, R"(
draw_set_blend_mode(bm_subtract);
part_system_drawit(own);
draw_set_color(c_white);
draw_rectangle(220, 140, 236, 156, false);
draw_set_blend_mode(bm_normal);
)"}});
  // The black background makes the expected sums below simple: whatever a pixel shows was added by
  // the particles or the rectangle.
  p.Room("room0", R"({"width": 240, "height": 160, "background_color": 0,
    "instances": [{"object": "obj_parts", "x": 0, "y": 0}]})");
  auto shot = p.Shoot(2, 1);
  // Fatal, because the shot is dereferenced from here on.
  ASSERT_TRUE(shot);
  // The reference picture covers the whole frame, including the fourteen shapes; the single pixels
  // below say which rule broke when it differs.
  ExpectMatchesReference("particles", *shot, 4, 0);
  // Half white twice over black: 128, then 191 (a third time would be 223).
  EXPECT_TRUE(Near(Rgb(*shot, 30, 30), 0xBFBFBF, 4)) << std::hex << Rgb(*shot, 30, 30);
  // x 73 lies between the centres 70 and 76, where the squares overlap, and lime was created last.
  // Pixels of the shot hold red in the high byte, unlike script colours, where red is 255.
  EXPECT_TRUE(Near(Rgb(*shot, 73, 30), 0x00FF00, 4)) << std::hex << Rgb(*shot, 73, 30);
  // The same pair with draw order false: the older red square covers the lime one.
  EXPECT_TRUE(Near(Rgb(*shot, 73, 60), 0xFF0000, 4)) << std::hex << Rgb(*shot, 73, 60);
  // Halfway between the disks at 130 and 140, red FF0000 and lime 00FF00 add up to FFFF00.
  EXPECT_TRUE(Near(Rgb(*shot, 135, 30), 0xFFFF00, 4)) << std::hex << Rgb(*shot, 135, 30);
  // The square at this spot belongs to the system at depth -200000000 and must not appear, so the
  // background stays exactly black.
  EXPECT_EQ(Rgb(*shot, 200, 30), 0u);
  // Created at x 200 and shifted by the system's position of 10, the blue square is centred on
  // 210.
  EXPECT_TRUE(Near(Rgb(*shot, 210, 60), 0x0000FF, 4)) << std::hex << Rgb(*shot, 210, 60);
  // This pixel is 4 left of the place of creation but 14 left of the drawn centre, so blue here
  // would mean that the position was ignored.
  EXPECT_EQ(Rgb(*shot, 196, 60), 0u);
  // The draw event sets subtract before drawing the system, and white subtracted from black would
  // stay black. White here shows that the system's drawing replaced that mode.
  EXPECT_EQ(Rgb(*shot, 228, 148), 0xFFFFFFu);
}

}  // namespace
}  // namespace vorlan::testing_gfx
