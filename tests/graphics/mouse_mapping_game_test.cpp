// The mouse as a game sees it: one cursor, moved by a replayed input script
// and by the mouse setters, read through the window, the scaled region and
// a view by every mouse function alike.
#include <gtest/gtest.h>

#include <sstream>

#include "graphics/picture_game.h"

namespace vorlan::testing_gfx {
namespace {

std::vector<std::string> Reports(const std::string& stderrText) { return MarkedLines(stderrText, "mouse@"); }

TEST(MouseMapping, ScriptAndSettersAgreeThroughTheRegionAndTheView) {
  PictureProject p("mouse_mapping");
  // The region is shown at twice its size, so the window is 400 x 300.
  p.Settings = R"({"Scaling": 200})";
  p.Object("obj_probe", "", {{"create", 0, "n = 0;"},
                             {"step", 0, R"(
n += 1;
if (n == 3) {
  show_error("mouse@script " + string(mouse_x) + " " + string(mouse_y) + " "
    + string(window_views_mouse_get_x()) + " " + string(window_views_mouse_get_y()) + " "
    + string(window_view_mouse_get_x(0)) + " " + string(window_view_mouse_get_y(0)) + " "
    + string(window_mouse_get_x()) + " " + string(window_mouse_get_y()) + " "
    + string(display_mouse_get_x() - window_get_x()) + " " + string(display_mouse_get_y() - window_get_y()), false);
  window_mouse_set(40, 20);
  show_error("mouse@window " + string(mouse_x) + " " + string(mouse_y) + " "
    + string(window_mouse_get_x()) + " " + string(window_mouse_get_y()), false);
  window_views_mouse_set(350, 250);
  show_error("mouse@views " + string(mouse_x) + " " + string(mouse_y) + " "
    + string(window_mouse_get_x()) + " " + string(window_mouse_get_y()), false);
  window_view_mouse_set(0, 330, 210);
  show_error("mouse@view " + string(mouse_x) + " " + string(mouse_y) + " "
    + string(window_mouse_get_x()) + " " + string(window_mouse_get_y()), false);
  display_mouse_set(window_get_x() + 10, window_get_y() + 30);
  show_error("mouse@display " + string(mouse_x) + " " + string(mouse_y) + " "
    + string(window_mouse_get_x()) + " " + string(window_mouse_get_y()), false);
}
)"}});
  // One view shows the room from (300, 200), 100 x 75 room pixels on a port
  // of 200 x 150: each region pixel is half a room pixel.
  p.Room("room0", R"({"width": 1000, "height": 1000, "views_enabled": true,
    "views": [{"visible": true, "xview": 300, "yview": 200, "wview": 100, "hview": 75,
               "xport": 0, "yport": 0, "wport": 200, "hport": 150}],
    "instances": [{"object": "obj_probe", "x": 0, "y": 0}]})");
  p.File("input.txt", "2 mouse_move 100 60\n");
  auto shot = p.Shoot(4, 4, {"--input", p.Folder() + "/project/input.txt"});
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->Width(), 200);
  const std::vector<std::string> got = Reports(p.LastStderr);
  // The client point (100, 60) is region (50, 30), room (325, 215).
  const std::vector<std::string> want = {
      "script 325 215 325 215 325 215 100 60 100 60",
      // Client (40, 20): region (20, 10), room (310, 205).
      "window 310 205 40 20",
      // Room (350, 250): port (100, 100), client (200, 200).
      "views 350 250 200 200",
      "view 330 210 120 40",
      // Client (10, 30): region (5, 15), room (302.5, 207.5) rounded to even.
      "display 302 208 10 30",
  };
  EXPECT_EQ(got, want) << p.LastStderr;
}

}  // namespace
}  // namespace vorlan::testing_gfx
