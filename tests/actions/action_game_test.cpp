// Games made of actions, played for a bounded number of steps with the real
// functions behind the actions: motion against walls, collisions, making
// and destroying instances, score and lives, alarms and rooms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/action_json.h"
#include "graphics/graphics.h"
#include "runtime/game_loop.h"
#include "runtime/runtime_game.h"

namespace vorlan::test {
namespace {

const ActionOptions kRelative{.relative = true};
const ActionOptions kQuestion{.question = true};
const std::string kBegin = R"({"kind": "begin_block"})";
const std::string kEnd = R"({"kind": "end_block"})";
const std::string kElse = R"({"kind": "else"})";

// Counts the steps in global.t; first in object order, so every other
// event of a step sees that step's number.
ObjectDef Clock() { return {"obj_clock", {{"create", 0, "global.t = 0;"}, {"step", 1, "global.t += 1;"}}}; }

// A ball bounces off a solid wall, knocks out a brick for points on the way
// back, and loses a life each time it leaves the room; the last life ends
// the game.
TEST(ActionGame, BallBouncesScoresAndRunsOutOfLives) {
  GameDef def;
  def.sprites = {{"spr", 16, 16}};
  ObjectDef ball{
      "obj_ball",
      {{"create", 0, "", ActionList({Act("action_set_life", {"2"}), Act("action_set_hspeed", {"4"})})},
       {"collision", 2, "",
        ActionList({Act("action_bounce", {"0", "0"}), Code("trace(global.t, 'bounce', x, hspeed)")})},
       {"collision", 3, "",
        ActionList({Act("action_set_score", {"10"}, kRelative), Act("action_kill_object", {}, {.appliesTo = "other"}),
                    Code("trace(global.t, 'brick', score, instance_number(obj_brick))")})},
       {"other", 0, "",
        ActionList({Act("action_set_life", {"-1"}, kRelative), Act("action_move_start", {}),
                    Act("action_set_hspeed", {"4"}), Code("trace(global.t, 'out', lives, x)")})},
       {"other", 6, "",
        ActionList({Act("action_if_score", {"10", "0"}, kQuestion), kBegin,
                    Code("trace(global.t, 'over', score, lives)"), Act("action_end_game", {}), kEnd})}},
      "",
      "spr"};
  ObjectDef wall{"obj_wall", {}, "", "spr", false, true};
  ObjectDef brick{"obj_brick", {{"destroy", 0, "trace(global.t, 'brick destroyed', x)"}}, "", "spr"};
  def.objects = {Clock(), ball, wall, brick};
  def.rooms = {{"room0", {{"obj_clock", 0, 0}, {"obj_ball", 100, 100}, {"obj_wall", 140, 100}, {"obj_brick", 40, 100}}}};
  PlayedGame game(def, "action_game_ball");
  EXPECT_TRUE(game.Play(200));
  // The ball reaches x 128 at step 7, where it would overlap the wall: it
  // is put back to 124 for the event, turned, and moves on to 120. Going
  // left it meets the brick at x 52 (step 24) and leaves the room at x -16
  // (step 41). The second time out, the lost life is the last: the game
  // ends inside that event, and the rest of its actions never run.
  EXPECT_EQ(game.Trace, (std::vector<std::string>{"7 bounce 124 -4", "24 brick destroyed 40", "24 brick 10 0",
                                                  "41 out 1 100", "48 bounce 124 -4", "82 over 10 0"}));
  EXPECT_EQ(game.Errors, std::vector<std::string>());
}

struct MotionCase {
  const char* name;
  std::vector<EventDef> events;  // of obj_mover, at (100, 100)
  int32_t steps;                 // the end step of this step traces
  const char* trace;
};

class ActionMotion : public ::testing::TestWithParam<MotionCase> {};

// The mover and a solid wall at (300, 100) are 16 x 16; the room is
// 640 x 480. The mover's end step traces at the last step.
TEST_P(ActionMotion, MovesAsTheActionsSay) {
  const MotionCase& c = GetParam();
  GameDef def;
  def.sprites = {{"spr", 16, 16}};
  def.paths = {{"p_line", {{0, 0, 100}, {100, 0, 100}}}};
  ObjectDef mover{"obj_mover", c.events, "", "spr"};
  mover.events.push_back({"step", 2,
                          "if (global.t == " + std::to_string(c.steps) +
                              ") trace(x, y, direction, speed, instance_number(obj_wall), instance_number(obj_shot));"});
  ObjectDef wall{"obj_wall", {}, "", "spr", false, true};
  ObjectDef shot{"obj_shot", {{"step", 2, "trace('shot', x, y);"}}, "", "spr"};
  def.objects = {Clock(), mover, wall, shot};
  def.rooms = {{"room0", {{"obj_clock", 0, 0}, {"obj_mover", 100, 100}, {"obj_wall", 300, 100}}}};
  PlayedGame game(def, std::string("action_motion_") + c.name);
  EXPECT_TRUE(game.Play(c.steps));
  EXPECT_EQ(game.TakeTrace(), c.trace);
  EXPECT_EQ(game.Errors, std::vector<std::string>());
}

EventDef Create(const std::vector<std::string>& actions) { return {"create", 0, "", ActionList(actions)}; }
EventDef Step(const std::vector<std::string>& actions) { return {"step", 0, "", ActionList(actions)}; }

const MotionCase kMotionCases[] = {
    {"towards_a_point", {Create({Act("action_move_point", {"200", "100", "5"})})}, 3, "115 100 0 5 1 0"},
    {"towards_a_relative_point", {Create({Act("action_move_point", {"0", "-100", "2"}, kRelative)})}, 3,
     "100 94 90 2 1 0"},
    // The wall's left edge is x 300: the mover stops with its right edge
    // just before it.
    {"contact_with_the_wall", {Create({Act("action_move_contact", {"0", "-1", "0"})})}, 1, "284 100 0 0 1 0"},
    {"contact_limited", {Create({Act("action_move_contact", {"0", "50", "1"})})}, 1, "150 100 0 0 1 0"},
    {"linear_steps_reach_the_point", {Step({Act("action_linear_step", {"200", "100", "5", "0"})})}, 30,
     "200 100 0 0 1 0"},
    // 5 pixels a step from 100: 280 is the last place free of the wall.
    {"linear_steps_stop_at_the_wall", {Step({Act("action_linear_step", {"400", "100", "5", "0"})})}, 60,
     "280 100 0 0 1 0"},
    // The last argument chooses relative (0) or absolute (1); a path
    // moves the instance with no speed of its own.
    {"path_relative", {Create({Act("action_path", {"p_line", "4", "0", "0"})})}, 5, "120 100 0 0 1 0"},
    {"path_end_event",
     {Create({Act("action_path", {"p_line", "4", "0", "0"})}), {"other", 8, "trace('path end', x, global.t);"}}, 30,
     "path end 200 25 | 200 100 0 0 1 0"},
    {"snap", {Create({Code("x = 103;"), Act("action_snap", {"16", "16"})})}, 1, "96 96 0 0 1 0"},
    {"kill_at_a_relative_point", {Create({Act("action_kill_position", {"205", "5"}, kRelative)})}, 1,
     "100 100 0 0 0 0"},
    {"made_with_motion", {Create({Act("action_create_object_motion", {"obj_shot", "0", "-20", "3", "90"}, kRelative)})},
     2, "shot 100 77 | 100 100 0 0 1 1 | shot 100 74"},
    {"wrapping_around", {Create({Act("action_set_hspeed", {"-60"})}), Step({Act("action_wrap", {"0"})})}, 3,
     "576 100 180 60 1 0"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ActionMotion, ::testing::ValuesIn(kMotionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A spawner fills the first room by its alarm and moves on when three items
// are there; the second room sends the player back once, then restarts the
// game, which starts again with no score and no lives.
TEST(ActionGame, AlarmsInstancesRoomsAndRestart) {
  GameDef def;
  ObjectDef spawner{
      "obj_spawner",
      {{"create", 0, "", ActionList({Act("action_set_alarm", {"1", "0"}), Code("trace('start', room, score, lives)")})},
       {"alarm", 0, "",
        ActionList({Act("action_create_object", {"obj_item", "10", "0"}, kRelative),
                    Code("trace('made', instance_number(obj_item))"),
                    Act("action_if_number", {"obj_item", "3", "0"}, kQuestion), Act("action_next_room", {"0"}),
                    kElse, Act("action_set_alarm", {"1", "0"})})}}};
  ObjectDef gate{
      "obj_gate",
      {{"create", 0, "",
        ActionList({Act("action_set_score", {"1"}, kRelative), Act("action_set_alarm", {"1", "0"}),
                    Code("trace('gate', room, score, instance_number(obj_item))")})},
       {"alarm", 0, "",
        ActionList({Act("action_if_score", {"2", "1"}, kQuestion), Act("action_previous_room", {"0"}), kElse,
                    Act("action_restart_game", {})})}}};
  def.objects = {spawner, {"obj_item", {}}, gate};
  def.rooms = {{"room0", {{"obj_spawner", 50, 0}}}, {"room1", {{"obj_gate", 0, 0}}}};
  PlayedGame game(def, "action_game_rooms");
  EXPECT_TRUE(game.Play(9));
  EXPECT_EQ(game.Trace,
            (std::vector<std::string>{"start 0 0 -1", "made 1", "made 2", "made 3", "gate 1 1 0", "start 0 1 -1",
                                      "made 1", "made 2", "made 3", "gate 1 2 0", "start 0 0 -1", "made 1"}));
  EXPECT_EQ(game.Errors, std::vector<std::string>());
}

// The caption action tells the window that the game chose its caption: a
// score of 0 is then shown, which a game that never asked does not show.
TEST(ActionGame, CaptionActionShowsTheScoreEvenAtZero) {
  struct Case {
    const char* name;
    std::vector<std::string> actions;
    bool given;
    const char* caption;
  };
  const Case cases[] = {
      {"never_asked", {Act("action_set_life", {"3"})}, false, ""},
      {"score_shown", {Act("action_set_caption", {"1", "$Points: ", "1", "$Lives: ", "0", "$Energy: "}),
                       Act("action_set_life", {"3"})},
       true, " Points: 0 Lives: 3"},
      {"score_hidden", {Act("action_set_caption", {"0", "$Points: ", "0", "$Lives: ", "1", "$Energy: "})}, true,
       " Energy: 100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameDef def;
    def.objects = {{"obj", {Create(c.actions)}}};
    def.rooms = {{"room0", {{"obj", 0, 0}}}};
    PlayedGame game(def, std::string("action_caption_") + c.name);
    EXPECT_TRUE(game.Play(1));
    EXPECT_EQ(game.runner().Graphics().CaptionSettingsGiven, c.given);
    EXPECT_EQ(game.runner().Graphics().Screen.Caption(), c.caption);
  }
}

}  // namespace
}  // namespace vorlan::test
