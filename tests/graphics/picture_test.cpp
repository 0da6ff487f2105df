// Small games played by the real player, each screenshot compared with a
// reference picture that was inspected by eye when it was made.
#include <gtest/gtest.h>

#include "graphics/picture_game.h"

namespace vorlan::testing_gfx {
namespace {

// Bitmap colours here are A R G B, with red in bits 16 to 23. The numbers in game code and room
// JSON have red in the low byte instead: 255 is red, 65280 green and 16711680 blue.
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00C000u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kYellow = 0xFFFFFF00u;
constexpr uint32_t kBlack = 0xFF000000u;

// Exact drawing: only rounding at antialiased edges may differ.
constexpr int kTolerance = 4;

// The left part is w / 2 columns wide, rounded down, so an odd width gives the extra column to the
// right.
TBitmap32 HalfAndHalf(int32_t w, int32_t h, uint32_t left, uint32_t right) {
  TBitmap32 b(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) b.At(x, y) = x < w / 2 ? left : right;
  return b;
}

TEST(Pictures, RoomColourAndBackgroundLayers) {
  PictureProject p("backgrounds");
  // One pixel per square: stretched over the 160 x 120 room, each of the four pixels covers 80 x
  // 60.
  p.Png("backgrounds/quads.png", Checker(2, 2, 1, 0xFF303060u, 0xFF306030u));
  p.Png("backgrounds/check.png", Checker(16, 16, 4, kRed, kWhite));
  // The layer covers x 100 to 123 and y 60 to 83, the yellow box x 90 to 109 and y 50 to 69. Where
  // they overlap, from (100, 60) to (109, 69), alpha 128 of 255 turns yellow (255, 255, 0) into
  // about (127, 127, 128). Drawn below the instance, the layer would leave the box plain yellow.
  TBitmap32 fore = Solid(24, 24, 0x800000FFu);  // half transparent blue
  p.Png("backgrounds/fore.png", fore);
  p.Backgrounds = {R"({"name": "bg_quads", "image": "backgrounds/quads.png"})",
                   R"({"name": "bg_check", "image": "backgrounds/check.png"})",
                   R"({"name": "bg_fore", "image": "backgrounds/fore.png"})"};
  p.Png("sprites/box.png", Solid(20, 20, kYellow));
  p.Sprites = {R"({"name": "spr_box", "strip": "sprites/box.png"})"};
  p.Object("obj_box", R"("sprite": "spr_box")", {});
  // Layer 0 stretched over the whole room (four quarters), layer 1 tiled
  // across only, layer 2 a foreground above the instance, and a layer
  // without a background that must draw nothing.
  p.Room("room0", R"({"width": 160, "height": 120, "background_color": 4210752,
    "backgrounds": [
      {"visible": true, "background": "bg_quads", "stretch": true, "htiled": false, "vtiled": false},
      {"visible": true, "background": "bg_check", "x": 6, "y": 10, "htiled": true, "vtiled": false},
      {"visible": true, "foreground": true, "background": "bg_fore", "x": 100, "y": 60, "htiled": false, "vtiled": false},
      {"visible": true}],
    "instances": [{"object": "obj_box", "x": 90, "y": 50}]})");
  // The shot is taken after step 1 of 2, so the shot step lies within the steps played.
  auto shot = p.Shoot(2, 1);
  ASSERT_TRUE(shot);
  ExpectMatchesReference("backgrounds", *shot, kTolerance, 0);
}

TEST(Pictures, ScrollingBackgroundsAndRoomColour) {
  PictureProject p("scrolling");
  p.Png("backgrounds/check.png", Checker(16, 16, 4, kRed, kWhite));
  p.Png("backgrounds/green.png", Solid(16, 16, kGreen));
  p.Backgrounds = {R"({"name": "bg_check", "image": "backgrounds/check.png"})",
                   R"({"name": "bg_green", "image": "backgrounds/green.png"})"};
  // Layers move by their speeds after every step: a strip tiled across
  // climbs 2 a step and slides 3 right, a single picture slides left; the
  // room's colour (blue) shows where no layer lies.
  p.Room("room0", R"({"width": 96, "height": 64, "background_color": 16711680,
    "backgrounds": [
      {"visible": true, "background": "bg_check", "y": 30, "hspeed": 3, "vspeed": -2, "htiled": true, "vtiled": false},
      {"visible": true, "background": "bg_green", "x": 70, "y": 40, "hspeed": -1, "htiled": false, "vtiled": false}]})");
  // The shot waits until step 5 so that the speeds have had several steps to add up; a shot in the
  // first step could not tell a moving layer from a still one.
  auto shot = p.Shoot(6, 5);
  ASSERT_TRUE(shot);
  ExpectMatchesReference("scrolling", *shot, kTolerance, 0);
  // Drawn in step 5 after four moves: the strip at y 22, the square at x 66.
  EXPECT_EQ(shot->At(1, 21) & 0xFFFFFFu, 0x0000FFu);
  // The strip is red or white here, depending on how far it has slid, so the check asks only for
  // something other than the room's blue. Together with the row above, it pins the top edge of the
  // strip to y 22.
  EXPECT_NE(shot->At(1, 22) & 0xFFFFFFu, 0x0000FFu);
  // The square spans y 40 to 55 and the strip ends at y 37, so row 50 meets the square alone.
  // Columns 66 and 65 are the first inside its left edge and the last outside it.
  EXPECT_EQ(shot->At(66, 50) & 0xFFFFFFu, kGreen & 0xFFFFFFu);
  EXPECT_EQ(shot->At(65, 50) & 0xFFFFFFu, 0x0000FFu);
}

TEST(Pictures, TilesAndInstancesByDepth) {
  PictureProject p("tiles");
  // The sheet holds two 16 x 16 tiles: `left` 0 in the room's tile list cuts the red one, `left`
  // 16 the blue one.
  p.Png("backgrounds/tiles.png", HalfAndHalf(32, 16, kRed, kBlue));
  p.Backgrounds = {R"({"name": "bg_tiles", "image": "backgrounds/tiles.png"})"};
  p.Png("sprites/green.png", Solid(16, 16, kGreen));
  p.Sprites = {R"({"name": "spr_green", "strip": "sprites/green.png"})"};
  // Things with a larger depth are drawn earlier and end up below. This instance covers x 16 to 31
  // and y 12 to 27, and overlaps the tiles at depths 20, 10 and 5, so a wrong order changes the
  // picture.
  p.Object("obj_deep", R"("sprite": "spr_green", "depth": 7)", {});
  // It covers x 44 to 59 and y 36 to 51, the tile of equal depth x 52 to 67 and y 40 to 55. The
  // shared part, (52, 40) to (59, 51), must come out blue.
  p.Object("obj_level", R"("sprite": "spr_green", "depth": 0)", {});
  // Red at depth 20 under everything, red at 10, the instance at 7, blue at
  // 5 on top; at equal depth (0) the instance is drawn first, the tile over
  // it; a tile above 0 stands over an empty place.
  p.Room("room0", R"({"width": 80, "height": 60, "background_color": 0,
    "instances": [{"object": "obj_deep", "x": 16, "y": 12}, {"object": "obj_level", "x": 44, "y": 36}],
    "tiles": [
      {"background": "bg_tiles", "x": 26, "y": 18, "left": 0, "top": 0, "width": 16, "height": 16, "depth": 20},
      {"background": "bg_tiles", "x": 10, "y": 6, "left": 0, "top": 0, "width": 16, "height": 16, "depth": 10},
      {"background": "bg_tiles", "x": 20, "y": 14, "left": 16, "top": 0, "width": 16, "height": 16, "depth": 5},
      {"background": "bg_tiles", "x": 52, "y": 40, "left": 16, "top": 0, "width": 16, "height": 16, "depth": 0},
      {"background": "bg_tiles", "x": 60, "y": 4, "left": 0, "top": 0, "width": 16, "height": 16, "depth": -5}]})");
  auto shot = p.Shoot(2, 1);
  ASSERT_TRUE(shot);
  ExpectMatchesReference("tiles", *shot, kTolerance, 0);
}

TEST(Pictures, SpritesWithOriginScaleRotationBlendAndAlpha) {
  PictureProject p("sprites");
  // Two frames: white with a yellow right half, then blue.
  TBitmap32 strip(32, 8);
  // The strip is cut into two frames of 16 x 8: columns 0 to 15 are frame 0, columns 16 to 31 the
  // plain blue frame 1. The unequal halves of frame 0 make mirroring and turning visible.
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 32; ++x) strip.At(x, y) = x < 8 ? kWhite : x < 16 ? kYellow : kBlue;
  p.Png("sprites/arrow.png", strip);
  // The origin (8, 4) is the centre of a frame, so scaling and turning leave the centre at the
  // given position. Drawn at (90, 12) with a horizontal scale of 2, the frame reaches from x 74 to
  // 106.
  p.Sprites = {R"({"name": "spr_arrow", "strip": "sprites/arrow.png", "frames": 2, "origin": [8, 4]})"};
  // One draw event makes all the calls, and the state they set lasts from one to the next; that is
  // why the blend mode goes back to 0 before draw_sprite_general. The part drawn from column 4, 8
  // wide, takes four white and four yellow columns, so a wrong source offset shows.
  p.Object("obj_drawer", "", {{"draw", 0, R"(
draw_sprite(spr_arrow, 0, 20, 12);
draw_sprite(spr_arrow, 1, 50, 12);
draw_sprite_ext(spr_arrow, 0, 90, 12, 2, 1, 0, 16777215, 1);
draw_sprite_ext(spr_arrow, 0, 140, 20, 1, 2, 90, 16777215, 1);
draw_sprite_ext(spr_arrow, 0, 20, 40, 1, 1, 0, 255, 1);
draw_sprite_ext(spr_arrow, 0, 60, 40, 2, 2, 45, 16777215, 0.5);
draw_sprite_stretched(spr_arrow, 0, 90, 36, 40, 10);
draw_sprite_part(spr_arrow, 0, 4, 0, 8, 8, 136, 36);
draw_rectangle(4, 60, 60, 76, false);
draw_set_blend_mode(1);
draw_sprite_ext(spr_arrow, 1, 20, 68, 3, 1, 0, 16777215, 1);
draw_set_blend_mode(0);
draw_sprite_general(spr_arrow, 0, 0, 0, 16, 8, 80, 64, 2, 2, 0, 255, 65280, 16711680, 16777215, 1);
)"}});
  // An instance drawn by default: its sprite, mirrored and at frame 1.
  p.Object("obj_plain", R"("sprite": "spr_arrow")", {{"create", 0, "image_xscale = -2; image_index = 1; image_speed = 0;"}});
  p.Room("room0", R"({"width": 160, "height": 100, "background_color": 8421504,
    "instances": [{"object": "obj_drawer", "x": 0, "y": 0}, {"object": "obj_plain", "x": 140, "y": 88}]})");
  auto shot = p.Shoot(2, 1);
  ASSERT_TRUE(shot);
  ExpectMatchesReference("sprites", *shot, kTolerance, 0);
}

TEST(Pictures, Shapes) {
  PictureProject p("shapes");
  // Colour and alpha stay set until changed, so the order of the calls matters. 16776960 is cyan
  // in the game's order, and it still applies to the point and the thick line at the end. The half
  // transparent rectangle overlaps the gradient from (30, 105) to (60, 120), which tests blending
  // over varying colours; alpha is put back to 1 before the last shapes.
  p.Object("obj_drawer", "", {{"draw", 0, R"(
draw_set_color(255);
draw_rectangle(10, 10, 40, 30, false);
draw_set_color(65280);
draw_rectangle(50, 10, 80, 30, true);
draw_set_color(16711680);
draw_circle(100, 20, 10, false);
draw_circle(130, 20, 10, true);
draw_set_color(0);
draw_triangle(10, 40, 40, 40, 25, 60, false);
draw_line(50, 40, 150, 60);
draw_ellipse(50, 62, 90, 80, true);
draw_roundrect(100, 62, 150, 90, false);
draw_healthbar(10, 70, 40, 76, 60, 0, 255, 65280, 0, true, true);
draw_arrow(10, 90, 60, 90, 8);
draw_rectangle_color(10, 100, 60, 120, 255, 65280, 16711680, 16777215, false);
draw_set_alpha(0.5);
draw_set_color(16776960);
draw_rectangle(30, 105, 80, 125, false);
draw_set_alpha(1);
draw_point(150, 120);
draw_line_width(90, 100, 150, 110, 4);
)"}});
  p.Room("room0", R"({"width": 160, "height": 128, "background_color": 16777215,
    "instances": [{"object": "obj_drawer", "x": 0, "y": 0}]})");
  auto shot = p.Shoot(2, 1);
  ASSERT_TRUE(shot);
  ExpectMatchesReference("shapes", *shot, kTolerance, 0);
}

// The strip's four vertices form two triangles, the second sharing an edge with the first. The
// fan's four also form two, both meeting at its first vertex (100, 96). The current colour serves
// the vertices that carry none of their own.
TEST(Pictures, CirclePrecisionAndPrimitives) {
  PictureProject p("primitives");
  // Precision 4 makes a diamond, 8 an octagon, 64 a round disc; then a
  // strip with a colour and alpha per vertex, a line strip, points and a
  // fan.
  p.Object("obj_drawer", "", {{"draw", 0, R"(
draw_set_color(0);
draw_set_circle_precision(4);
draw_circle(20, 20, 14, false);
draw_set_circle_precision(8);
draw_circle(56, 20, 14, true);
draw_set_circle_precision(64);
draw_circle(92, 20, 14, false);
draw_primitive_begin(pr_trianglestrip);
draw_vertex_color(10, 40, 255, 1);
draw_vertex_color(10, 66, 65280, 1);
draw_vertex_color(50, 40, 16711680, 1);
draw_vertex_color(50, 66, 65535, 0.5);
draw_primitive_end();
draw_set_color(255);
draw_primitive_begin(pr_linestrip);
draw_vertex(60, 40);
draw_vertex(80, 66);
draw_vertex(100, 40);
draw_vertex(120, 66);
draw_primitive_end();
draw_primitive_begin(pr_pointlist);
for (i = 0; i < 10; i += 1) draw_vertex(10 + i * 4, 74);
draw_primitive_end();
draw_set_color(16711680);
draw_primitive_begin(pr_trianglefan);
draw_vertex(100, 96);
draw_vertex(80, 76);
draw_vertex(120, 76);
draw_vertex(120, 100);
draw_primitive_end();
)"}});
  p.Room("room0", R"({"width": 128, "height": 104, "background_color": 16777215,
    "instances": [{"object": "obj_drawer", "x": 0, "y": 0}]})");
  auto shot = p.Shoot(2, 1);
  ASSERT_TRUE(shot);
  // The two pixel checks below do not depend on the reference, so a reference renewed with a wrong
  // diamond would still fail here.
  ExpectMatchesReference("primitives", *shot, kTolerance, 0);
  // The diamond's corners lie on the circle, its sides cut inside it.
  EXPECT_EQ(shot->At(20, 8) & 0xFFFFFFu, 0u);
  // From the centre (20, 20) this point is 10 across and 10 up. The sum 20 exceeds the radius 14,
  // so it lies outside the diamond and stays white. At (20, 8) the sum is 12, inside, and black.
  EXPECT_EQ(shot->At(10, 10) & 0xFFFFFFu, 0xFFFFFFu);
}

TEST(Pictures, TextWithAlignmentsAndLineBreaks) {
  PictureProject p("text");
  // `first` and `last` bound the characters of the font, and the texts drawn below stay within 32
  // to 127.
  p.Fonts = {R"({"name": "fnt_main", "font": "Arial", "size": 12, "first": 32, "last": 127})"};
  // A # in a game string breaks the line and \# gives the sign itself. The C++ raw string passes
  // the backslash on unchanged. Alignments stay in force between calls, so both are set back to 0
  // before the wrapped text; otherwise the remaining texts would move. One call passes a number
  // instead of a string, and font -1 selects the default font.
  p.Object("obj_writer", "", {{"draw", 0, R"(
draw_set_font(fnt_main);
draw_set_color(0);
draw_text(4, 4, "Hello#World");
draw_text(4, 40, "A\#B");
draw_set_halign(1);
draw_text(160, 4, "centred#xx");
draw_set_halign(2);
draw_set_valign(2);
draw_text(236, 76, "bottom right");
draw_set_halign(0);
draw_set_valign(0);
draw_text_ext(4, 80, "wrap these words please", 16, 60);
draw_text_transformed(150, 120, "turned", 1, 1, 30);
draw_text_color(4, 150, "gradient", 255, 16711680, 16711680, 255, 1);
draw_text(120, 150, 3.14159);
draw_set_font(-1);
draw_set_color(32768);
draw_text(120, 40, "Default");
)"}});
  p.Room("room0", R"({"width": 240, "height": 176, "background_color": 16777215,
    "instances": [{"object": "obj_writer", "x": 0, "y": 0}]})");
  auto shot = p.Shoot(2, 1);
  ASSERT_TRUE(shot);
  // Glyph edges are antialiased by the font renderer.
  ExpectMatchesReference("text", *shot, 12, 40);
}

TEST(Pictures, ViewsWithPortsFollowingAndTurning) {
  PictureProject p("views");
  p.Settings = R"({"WindowColor": 255})";
  p.Png("backgrounds/check.png", Checker(32, 32, 16, 0xFF8080FFu, kWhite));
  p.Backgrounds = {R"({"name": "bg_check", "image": "backgrounds/check.png"})"};
  p.Png("sprites/hero.png", Solid(8, 8, kBlack));
  p.Sprites = {R"({"name": "spr_hero", "strip": "sprites/hero.png", "origin": [4, 4]})"};
  // The unscrolled view is 120 wide with a border of 40, so following starts beyond x 80. From x
  // 60 at 6 a step the hero passes that in the fourth move, at 84, well before the shot at step
  // 10.
  p.Object("obj_hero", R"("sprite": "spr_hero")", {{"create", 0, "hspeed = 6; vspeed = 2;"}});
  // The marker stands at (220, 170), inside the part that view 1 shows (x 200 to 279, y 150 to
  // 239), and prints the number of the view being drawn.
  p.Object("obj_marker", "", {{"draw", 0, "draw_set_color(255); draw_text(x, y, string(view_current));"}});
  // View 0 follows the hero; view 1 shows a fixed part turned by 20
  // degrees; the gap between the ports shows the window colour.
  p.File("rooms/room0/code.txt", "view_angle[1] = 20;");
  // The path in `creation_code` is relative to the project folder and must match the file written
  // just above.
  p.Room("room0", R"({"width": 400, "height": 300, "creation_code": "rooms/room0/code.txt",
    "backgrounds": [{"visible": true, "background": "bg_check"}],
    "views_enabled": true,
    "views": [
      {"visible": true, "wview": 120, "hview": 90, "wport": 120, "hport": 90, "hborder": 40, "vborder": 30, "object": "obj_hero"},
      {"visible": true, "xview": 200, "yview": 150, "wview": 80, "hview": 90, "xport": 130, "wport": 80, "hport": 90}],
    "instances": [{"object": "obj_hero", "x": 60, "y": 40}, {"object": "obj_marker", "x": 220, "y": 170}]})");
  auto shot = p.Shoot(12, 10);
  ASSERT_TRUE(shot);
  // The picture is as large as the area the ports span: the second starts at x 130 and is 80 wide,
  // which gives 210. The first ends at 120, leaving a gap of 10 columns.
  EXPECT_EQ(shot->Width(), 210);
  EXPECT_EQ(shot->Height(), 90);
  // Turned edges and text are antialiased, hence the wider limits: up to 40 of the 18900 pixels
  // may differ by more than 12.
  ExpectMatchesReference("views", *shot, 12, 40);
}

TEST(Pictures, Surfaces) {
  PictureProject p("surfaces");
  // The surface is created once and painted anew in each draw event. The target must be reset
  // before the copies are drawn, or they would go into the surface instead of onto the screen. The
  // part cut from (16, 8), 32 x 32, is the square around the disc with centre (32, 24) and radius
  // 16. The stretched copy is twice as wide and half as high as the surface.
  p.Object("obj_painter", "", {{"create", 0, "s = surface_create(64, 48);"},
                               {"draw", 0, R"(
if (surface_exists(s)) {
  surface_set_target(s);
  draw_clear(255);
  draw_set_color(16777215);
  draw_circle(32, 24, 16, false);
  draw_set_color(16711680);
  draw_rectangle(0, 0, 63, 47, true);
  surface_reset_target();
}
draw_surface(s, 8, 8);
draw_surface_ext(s, 90, 8, 0.5, 0.5, 0, 65280, 1);
draw_surface_stretched(s, 8, 70, 128, 24);
draw_surface_part(s, 16, 8, 32, 32, 150, 60);
draw_surface_ext(s, 150, 8, 0.5, 0.5, 45, 16777215, 0.5);
)"}});
  p.Room("room0", R"({"width": 200, "height": 100, "background_color": 0,
    "instances": [{"object": "obj_painter", "x": 0, "y": 0}]})");
  auto shot = p.Shoot(3, 2);
  ASSERT_TRUE(shot);
  ExpectMatchesReference("surfaces", *shot, kTolerance, 0);
}

TEST(Pictures, TransitionEndsOnTheNewRoom) {
  PictureProject p("transition");
  // `n` starts at 0 and reaches 2 in the second step, the one the shot is taken after, so the
  // picture comes from the step that leaves the room.
  p.Object("obj_leave", "", {{"create", 0, "n = 0;"},
                             {"step", 0, "n += 1; if (n == 2) { transition_kind = 21; transition_steps = 4; room_goto_next(); }"}});
  p.Object("obj_arrived", "", {{"draw", 0, "draw_set_color(65280); draw_rectangle(10, 10, 30, 30, false);"}});
  // Added first, this room comes first in the room order, and room_goto_next leads to room_b. Its
  // red background would show at (2, 2) if the shot still held the old room.
  p.Room("room_a", R"({"width": 64, "height": 48, "background_color": 255,
    "instances": [{"object": "obj_leave", "x": 0, "y": 0}]})");
  p.Room("room_b", R"({"width": 64, "height": 48, "background_color": 16711680,
    "instances": [{"object": "obj_arrived", "x": 0, "y": 0}]})");
  auto shot = p.Shoot(4, 2);
  ASSERT_TRUE(shot);
  // After the transition the new room stands alone: blue with a green box.
  EXPECT_EQ(shot->At(2, 2) & 0xFFFFFFu, 0x0000FFu);
  // (20, 20) lies inside the box drawn by obj_arrived, (2, 2) outside it, so the checks cover both
  // the new room's background and its instance.
  EXPECT_EQ(shot->At(20, 20) & 0xFFFFFFu, 0x00FF00u);
}

}  // namespace
}  // namespace vorlan::testing_gfx
