// Room drawing as games see it without a display device: views follow
// their instances, the view variables, the caption, and the transition
// settings.
#include <gtest/gtest.h>

#include "graphics/graphics.h"
#include "runtime/runtime_game.h"

namespace vorlan::test {
namespace {

TEST(RoomViews, FollowTheirInstanceThroughTheVariables) {
  GameDef def;
  def.objects = {
      {"hero", {{"create", 0, "hspeed = 40;"}}},
      {"cam",
       {{"step", 2, "trace(view_xview[0], view_yview[0], view_xview[1], view_current);"}}},
  };
  RoomDef room{"room0", {{"hero", 300, 300}, {"cam", 0, 0}}};
  room.width = 1000;
  room.height = 1000;
  room.code =
      "view_enabled = true; view_visible[0] = true; view_wview[0] = 200; view_hview[0] = 150;"
      "view_hborder[0] = 50; view_vborder[0] = 40; view_object[0] = hero; view_hspeed[0] = 25;"
      "view_visible[1] = true; view_xview[1] = 7; view_object[1] = -1;";
  def.rooms = {room};
  PlayedGame game(def, "views_follow");
  game.Start();
  game.Step(3);
  // The room start already drew once: hero at 100 needs x <= 50 and y at
  // 300 + 40 - 150 = 190, but the view may move only 25 a step; then the
  // hero runs right at 40 a step.
  EXPECT_EQ(game.TakeTrace(), "25 190 7 0 | 50 190 7 0 | 75 190 7 0");
  EXPECT_TRUE(game.Errors.empty());
}

TEST(RoomViews, ViewVariablesAreTheRoomsAndRoundToWholeNumbers) {
  GameDef def;
  def.objects = {{"probe",
                  {{"create", 0,
                    "view_xport[3] = 10.5; view_angle[3] = 12.25; background_x[2] = 3.5;"
                    "background_visible[2] = 0.5; view_enabled = 1;"
                    "trace(view_xport[3], view_angle[3], background_x[2], background_visible[2], view_wview[5],"
                    "  view_hspeed[0], background_index[0], background_width[0], view_enabled);"
                    "transition_steps = 0; trace(transition_steps, transition_kind);"
                    "trace(transition_exists(1), transition_exists(21), transition_exists(22));"
                    "transition_define(22, \"scr_t\"); transition_define(3, \"scr_t\");"
                    "transition_define(4, \"no_such_function\");"
                    "trace(transition_exists(22), transition_exists(3), transition_exists(0));"}}}};
  def.scripts = {"scr_t=draw_clear(0);"};
  def.rooms = {{"room0", {{"probe", 0, 0}}}};
  PlayedGame game(def, "views_variables");
  game.Start();
  EXPECT_EQ(game.TakeTrace(), "10 12.250000 3.500000 1 640 -1 -1 0 1 | 1 0 | 1 1 0 | 1 1 0");
}

TEST(RoomCaption, ShowsScoreLivesAndHealth) {
  GameDef def;
  def.objects = {{"probe",
                  {{"create", 0, "room_caption = \"Game\"; caption_lives = \"Lives: \"; caption_score = \"S:\";"},
                   {"step", 0,
                    "n += 1;"
                    "if (n == 2) { show_lives = true; lives = 3; show_health = true; caption_health = \"H=\";"
                    "  health = 49.5; }"
                    "if (n == 3) { show_score = true; }"
                    "if (n == 4) { score = 12; }"},
                   {"step", 2, "trace(window_get_caption());"}}}};
  def.rooms = {{"room0", {{"probe", 0, 0, "n = 0;"}}}};
  PlayedGame game(def, "caption");
  game.Start();
  game.Step(4);
  // A score of 0 shows only once show_score was assigned; the caption of a
  // step is set when it is drawn, after the end step.
  EXPECT_EQ(game.TakeTrace(),
            "Game | Game | Game Lives: 3 H=50 | Game S:0 Lives: 3 H=50");
  game.Step(1);
  EXPECT_EQ(game.TakeTrace(), "Game S:12 Lives: 3 H=50");
  EXPECT_EQ(game.runner().Graphics().Screen.Caption(), "Game S:12 Lives: 3 H=50");
}

}  // namespace
}  // namespace vorlan::test
