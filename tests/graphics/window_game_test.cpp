// The game window as a game sets it up and sees it: the window settings of
// the game, and F4 switching between the window and full screen.
#include <gtest/gtest.h>

#include <sstream>

#include "graphics/picture_game.h"

namespace vorlan::testing_gfx {
namespace {

std::vector<std::string> Reports(const std::string& stderrText) { return MarkedLines(stderrText, "window@"); }

// Prints, at steps 1, 3 and 5: full screen, client size as the screen's or
// the window's, border, sizeable, stay on top, region scale and colour.
const char* const kProbe = R"(
n += 1;
if (n == 1 || n == 3 || n == 5) {
  var size;
  if (window_get_fullscreen()) size = "screen"; else size = string(window_get_width()) + "x" + string(window_get_height());
  if (window_get_fullscreen() && (window_get_width() != display_get_width() || window_get_height() != display_get_height()))
    size = "wrong";
  show_error("window@" + string(n) + " " + string(window_get_fullscreen()) + " " + size + " "
    + string(window_get_showborder()) + string(window_get_sizeable()) + string(window_get_stayontop()) + " "
    + string(window_get_region_scale()) + " " + string(window_get_color()), false);
}
)";

TEST(WindowGame, SettingsShapeTheWindowAndF4SwitchesFullScreen) {
  struct Case {
    const char* what;
    const char* settings;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"F4 allowed",
       R"({"Scaling": 300, "NoBorder": true, "Sizeable": false, "StayOnTop": true, "WindowColor": 255})",
       {"1 0 300x240 001 3 255", "3 1 screen 001 3 255", "5 0 300x240 001 3 255"}},
      {"F4 refused, full screen from the start",
       R"({"FullScreen": true, "LetF4SwitchFullScreen": false})",
       {"1 1 screen 100 1 0", "3 1 screen 100 1 0", "5 1 screen 100 1 0"}},
  };
  for (const Case& c : cases) {
    PictureProject p("window_game");
    p.Settings = c.settings;
    p.Object("obj_probe", "", {{"create", 0, "n = 0;"}, {"step", 0, kProbe}});
    p.Room("room0", R"({"width": 100, "height": 80, "instances": [{"object": "obj_probe", "x": 0, "y": 0}]})");
    p.File("input.txt", "2 key vk_f4\n4 key vk_f4\n");
    auto shot = p.Shoot(5, 5, {"--input", p.Folder() + "/project/input.txt"});
    ASSERT_TRUE(shot) << c.what;
    // The picture stays the room's whatever the window does.
    EXPECT_EQ(shot->Width(), 100) << c.what;
    EXPECT_EQ(Reports(p.LastStderr), c.want) << c.what << "\n" << p.LastStderr;
  }
}

}  // namespace
}  // namespace vorlan::testing_gfx
