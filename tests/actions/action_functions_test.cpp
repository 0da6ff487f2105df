// The action functions that do their work themselves, played in small
// games: the create event of one instance runs the actions, then code that
// traces what they did.
#include <gtest/gtest.h>

#include "actions/action_json.h"
#include "runtime/game_loop.h"
#include "runtime/runtime_game.h"

namespace vorlan::test {
namespace {

// Turns each table row into a small game whose obj runs the row's actions in its create event and
// then a piece of trace code, and compares the collected trace and errors with the row. CaseGame
// builds the definition, PlayedGame runs it, and one parameterised test checks the rows of the
// tables. Ask and Join assemble longer action lists, so that one game can put several questions in
// turn. Separate tests cover room changes, a restart request, a failing script and missing sounds.
// Expected values lean on the shared setup in CaseGame, so a change there shifts many rows.
const ActionOptions kRelative{.relative = true};
const ActionOptions kQuestion{.question = true};

// A question followed by an action that traces "yes", else "no".
std::vector<std::string> Ask(const std::string& function, const std::vector<std::string>& arguments,
                             ActionOptions o = kQuestion) {
  // Forced on, so options passed for another reason, such as relative, still make a question.
  o.question = true;
  // The four actions are complete in themselves: whichever answer comes, exactly one trace is made
  // and the list goes on behind the else branch. That is what lets Join put several of them in a
  // row.
  return {Act(function, arguments, o), Code("trace('yes')"), R"({"kind": "else"})", Code("trace('no')")};
}

struct FunctionCase {
  // Becomes part of the test name, so it may hold only letters, digits and underscores and must be
  // unique within its table.
  const char* name;
  std::vector<std::string> actions;
  // Runs as the last action of the same create event. It may be empty when the actions already
  // trace everything.
  const char* traceCode;
  // The whole trace: values of one trace call are separated by a space, separate calls by " | ".
  const char* trace;
  // Compared in full and in order; a row that leaves it out demands that no error was reported.
  std::vector<std::string> errors = {};
};

// Flattens lists of actions into one. A single action has to be wrapped in its own braces to stand
// beside the lists that Ask returns.
std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The trace code is appended to the row's actions, so it sees their effect before any step has
// moved the instance or counted down an alarm.
GameDef CaseGame(const FunctionCase& c) {
  GameDef def;
  // Width and height differ so that a mix-up of the two shows in the wrap row.
  def.sprites = {{"spr_box", 16, 8}};
  // scr_sum skips argument2 and argument3 and reads argument4, so its result shows that the last
  // of the five arguments arrives. scr_bad fails when it runs because the name it reads is never
  // set.
  def.scripts = {"scr_sum=return argument0 + argument1 + argument4;", "scr_bad=return undefined_thing;"};
  def.time_lines = {{"tl_a", {{5, "trace('moment')"}}}};
  std::vector<std::string> actions = c.actions;
  actions.push_back(Code(c.traceCode));
  // The events 6, 9 and destroy trace fixed texts, which puts their place among the other traces
  // on record. obj_made traces its motion from its own create event, so it shows what was set
  // before that event ran.
  def.objects = {
      {"obj", {{"create", 0, "", ActionList(actions)},
               {"other", 6, "trace('no more lives')"},
               {"other", 9, "trace('no more health')"},
               {"destroy", 0, "trace('destroyed', id)"}}},
      {"obj_made", {{"create", 0, "trace('made', x, y, speed, direction)"}}},
      {"obj_other", {{"create", 0, "trace('changed into other')"}}},
  };
  // The fixed id appears in the "destroyed 100001" traces, and (100, 50) is the base of the
  // relative positions, as in 100 + 5 = 105. The empty room1 gives the next-room question a room
  // to find.
  def.rooms = {{"room0", {{"obj", 100, 50, "", 100001}}}, {"room1"}};
  return def;
}

class ActionFunctions : public ::testing::TestWithParam<FunctionCase> {};

TEST_P(ActionFunctions, DoWhatTheActionSays) {
  const FunctionCase& c = GetParam();
  // The game's name carries no table prefix, so a case name used in two tables would give two
  // games the same name.
  PlayedGame g(CaseGame(c), std::string("action_fn_") + c.name);
  // Runs the create event; no step follows, so the results are those of the actions alone.
  g.Start();
  EXPECT_EQ(g.TakeTrace(), c.trace);
  EXPECT_EQ(g.Errors, c.errors);
}

// Relative action_move adds the speeds and takes the new direction: 3 + 2 gives 5 at 45 degrees.
// Relative action_set_motion adds vectors instead: (2, 0) and (0, -2) give (2, -2). The gravity
// direction is not brought back below 360: 270 + 90 stays 360. Wrapping moves by the room size
// plus the scaled sprite size: 650 - 640 - 16 * 2 = -22 and 500 - 480 - 8 = 12. A path position of
// 0.8 + 0.5 is held at 1.
const FunctionCase kMotionCases[] = {
    {"move_stop", {Code("speed = 3; direction = 90;"), Act("action_move", {"$000010000", "4"})},
     "trace(speed, direction)", "0 0"},
    {"move_down_left", {Act("action_move", {"$100000000", "4"})}, "trace(round(speed), direction)", "4 225"},
    {"move_relative_speed", {Code("speed = 3;"), Act("action_move", {"$000000001", "2"}, kRelative)},
     "trace(round(speed), direction)", "5 45"},
    {"move_without_choice", {Code("speed = 3;"), Act("action_move", {"$000000000", "2"})}, "trace(speed)", "3"},
    {"move_wrong_text", {Act("action_move", {"$0101", "2"})}, "trace(speed)", "0",
     {"Wrong argument to action_move()."}},
    {"set_motion", {Act("action_set_motion", {"90", "2"})}, "trace(round(hspeed), round(vspeed))", "0 -2"},
    {"set_motion_relative", {Code("hspeed = 2;"), Act("action_set_motion", {"90", "2"}, kRelative)},
     "trace(round(hspeed), round(vspeed))", "2 -2"},
    {"hspeed_vspeed_relative",
     {Code("hspeed = 1; vspeed = 1;"), Act("action_set_hspeed", {"3"}, kRelative), Act("action_set_vspeed", {"-3"})},
     "trace(hspeed, vspeed)", "4 -3"},
    {"gravity_and_friction",
     {Code("gravity = 1; friction = 0.5;"), Act("action_set_gravity", {"90", "2"}, kRelative),
      Act("action_set_friction", {"2"})},
     "trace(gravity_direction, gravity, friction)", "360 3 2"},
    {"move_to_relative", {Act("action_move_to", {"10", "-10"}, kRelative)}, "trace(x, y)", "110 40"},
    {"move_start", {Act("action_move_to", {"1", "2"}), Act("action_move_start", {})}, "trace(x, y)", "100 50"},
    {"wrap_left_edge", {Code("x = -5; hspeed = -1;"), Act("action_wrap", {"0"})}, "trace(x)", "635"},
    {"wrap_with_sprite",
     {Code("x = 650; y = 500; hspeed = 1; vspeed = 1; sprite_index = spr_box; image_xscale = 2;"),
      Act("action_wrap", {"2"})},
     "trace(x, y)", "-22 12"},
    {"wrap_only_when_leaving", {Code("x = -5; hspeed = 1;"), Act("action_wrap", {"2"})}, "trace(x)", "-5"},
    {"reverse", {Code("hspeed = 2; vspeed = -3;"), Act("action_reverse_xdir", {}), Act("action_reverse_ydir", {})},
     "trace(hspeed, vspeed)", "-2 3"},
    {"path_position_clamped", {Code("path_position = 0.8;"), Act("action_path_position", {"0.5"}, kRelative)},
     "trace(path_position)", "1"},
    {"path_speed_and_end", {Code("path_speed = 2;"), Act("action_path_speed", {"3"}, kRelative),
                            Act("action_path_end", {})},
     "trace(path_speed, path_index)", "5 -1"},
};

INSTANTIATE_TEST_SUITE_P(Motion, ActionFunctions, ::testing::ValuesIn(kMotionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An unknown object is an error for the plain create action, while the random one passes over
// unknown choices silently and makes nothing if none is left. With a single real choice its result
// is fixed. After action_kill_object the rest of the list still runs, and the instance no longer
// counts. A missing sprite leaves the index at -1 and the scale at 1, although a scale of 0 was
// given. Frame -1 keeps the current image_index.
const FunctionCase kInstanceCases[] = {
    {"create_relative", {Act("action_create_object", {"obj_made", "5", "6"}, kRelative)}, "trace(instance_number(obj_made))",
     "made 105 56 0 0 | 1"},
    {"create_missing_object", {Act("action_create_object", {"77", "0", "0"})}, "trace(instance_count)", "1",
     {"Creating instance for non-existing object: 77"}},
    // The create event already sees the motion.
    {"create_with_motion", {Act("action_create_object_motion", {"obj_made", "1", "2", "3", "90"})}, "", "made 1 2 3 90"},
    {"create_random_none_exists", {Act("action_create_object_random", {"-1", "50", "60", "70", "0", "0"})},
     "trace(instance_count)", "1"},
    {"create_random_one_exists", {Act("action_create_object_random", {"-1", "obj_made", "60", "-1", "1", "1"}, kRelative)},
     "", "made 101 51 0 0"},
    // The rounded flag decides whether the events run.
    {"change_with_events", {Act("action_change_object", {"obj_other", "0.6"})}, "trace(instance_number(obj_other))",
     "destroyed 100001 | changed into other | 1"},
    {"change_without_events", {Act("action_change_object", {"obj_other", "0.4"})},
     "trace(instance_number(obj_other))", "1"},
    {"kill_object", {Act("action_kill_object", {})}, "trace(instance_number(obj))", "destroyed 100001 | 0"},
    {"set_sprite_scaled", {Act("action_set_sprite", {"spr_box", "2"})},
     "trace(sprite_index == spr_box, image_xscale, image_yscale)", "1 2 2"},
    {"set_sprite_missing", {Act("action_set_sprite", {"9", "0"})}, "trace(sprite_index, image_xscale)", "-1 1",
     {"Setting instance to non-existing sprite: 9"}},
    {"sprite_set", {Act("action_sprite_set", {"spr_box", "-1", "0.5"})},
     "trace(sprite_index == spr_box, image_index, image_speed)", "1 0 0.500000"},
    {"sprite_transform_mirrored", {Act("action_sprite_transform", {"2", "3", "45", "3"})},
     "trace(image_xscale, image_yscale, image_angle)", "-2 -3 45"},
    {"sprite_color", {Act("action_sprite_color", {"255", "0.25"})}, "trace(image_blend, image_alpha)",
     "255 0.250000"},
};

INSTANTIATE_TEST_SUITE_P(Instances, ActionFunctions, ::testing::ValuesIn(kInstanceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A relative alarm adds to a running one, 5 + 3 = 8, but an unset alarm holds -1 and is simply
// set, giving 4 and not 3. Alarm number 12 is ignored without an error. Time line positions round
// halves to the even number: 2.5 becomes 2 and 3.5 becomes 4. Stopping goes back to position 0,
// here from 7.
const FunctionCase kTimingCases[] = {
    {"alarm_relative_when_set",
     {Code("alarm[2] = 5;"), Act("action_set_alarm", {"3", "2"}, kRelative), Act("action_set_alarm", {"4", "3"}, kRelative)},
     "trace(alarm[2], alarm[3])", "8 4"},
    {"alarm_out_of_range", {Act("action_set_alarm", {"3", "12"})}, "trace(alarm[0], alarm[11])", "-1 -1"},
    {"set_timeline", {Act("action_set_timeline", {"tl_a", "2.5"})},
     "trace(timeline_index == tl_a, timeline_position, timeline_running)", "1 2 1"},
    {"timeline_set_paused_looping", {Act("action_timeline_set", {"tl_a", "3.5", "1", "1"})},
     "trace(timeline_position, timeline_running, timeline_loop)", "4 0 1"},
    {"timeline_controls",
     {Act("action_set_timeline", {"tl_a", "7"}), Act("action_timeline_pause", {}), Code("trace(timeline_running)"),
      Act("action_timeline_start", {}), Code("trace(timeline_running)"), Act("action_timeline_stop", {})},
     "trace(timeline_position, timeline_running)", "0 | 1 | 0 0"},
    {"timeline_position_and_speed",
     {Code("timeline_position = 2; timeline_speed = 1;"), Act("action_set_timeline_position", {"1.6"}, kRelative),
      Act("action_set_timeline_speed", {"0.5"}, kRelative)},
     "trace(timeline_position, timeline_speed)", "4 1.500000"},
    {"sleep_without_redraw", {Act("action_sleep", {"1", "0"})}, "trace('awake')", "awake"},
};

INSTANTIATE_TEST_SUITE_P(Timing, ActionFunctions, ::testing::ValuesIn(kTimingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Comparison 0 is equal, 1 less and 2 greater; with 3 the answer is no even for equal values. The
// events for lives and health run inside the action that takes the value from above zero to zero
// or below, before the next action: health 100 - 100 raises one, and going on to -5 raises no
// second. In the caption row the flag 2 for lives counts as off. The double spaces there are the
// text's own last space and the separator.
const FunctionCase kScoreCases[] = {
    {"score_relative", {Code("score = 10;"), Act("action_set_score", {"5"}, kRelative)}, "trace(score)", "15"},
    {"score_questions",
     Join({{Code("score = 10;")}, Ask("action_if_score", {"10", "0"}), Ask("action_if_score", {"11", "1"}),
           Ask("action_if_score", {"11", "2"}), Ask("action_if_score", {"10", "3"})}),
     "", "yes | yes | no | no"},
    {"lives_run_out", {Code("lives = 2;"), Act("action_set_life", {"-1"}, kRelative), Code("trace(lives)"),
                       Act("action_set_life", {"-1"}, kRelative)},
     "trace(lives)", "1 | no more lives | 0"},
    {"lives_question", Join({{Act("action_set_life", {"3"})}, Ask("action_if_life", {"2", "2"})}), "", "yes"},
    {"health_runs_out", {Act("action_set_health", {"-100"}, kRelative), Act("action_set_health", {"-5"}, kRelative)},
     "trace(health)", "no more health | -5"},
    {"health_question", Join({{Act("action_set_health", {"40.5"})}, Ask("action_if_health", {"50", "1"})}), "",
     "yes"},
    {"caption", {Act("action_set_caption", {"1", "$Points: ", "2", "$Lives: ", "1", "$Energy"})},
     "trace(show_score, caption_score, show_lives, caption_lives, show_health, caption_health)",
     "1 Points:  0 Lives:  1 Energy"},
};

INSTANTIATE_TEST_SUITE_P(Score, ActionFunctions, ::testing::ValuesIn(kScoreCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A number is true from 0.5 up, and a string is false even when it reads '1'. Alignment allows a
// small deviation, so y 50.0004 fits a grid of 25, and a grid size of 0 leaves that axis
// unchecked: the two "no" answers come from 50 / 20 = 2.5 and 96 / 64 = 1.5. Strings compare by
// character code, which puts 'B' before 'a'. Comparing a string with a number reports an error and
// answers no.
const FunctionCase kQuestionCases[] = {
    {"if_value", Join({Ask("action_if", {"0.5"}), Ask("action_if", {"0.49"}), Ask("action_if", {"'1'"})}), "",
     "yes | no | no"},
    {"if_number", Join({Ask("action_if_number", {"obj", "1", "0"}), Ask("action_if_number", {"obj_made", "1", "1"}),
                        Ask("action_if_number", {"obj", "0", "2"})}),
     "", "yes | yes | yes"},
    {"dice_of_one_side_or_less", Join({Ask("action_if_dice", {"1"}), Ask("action_if_dice", {"-3"})}), "", "yes | yes"},
    {"aligned", Join({{Code("x = 96; y = 50.0004;")}, Ask("action_if_aligned", {"32", "25"}),
                      Ask("action_if_aligned", {"0", "20"}), Ask("action_if_aligned", {"64", "0"})}),
     "", "yes | no | no"},
    // Exact comparison: the language would call these equal.
    {"variable_reals", Join({Ask("action_if_variable", {"0.1 + 0.2", "0.3", "0"}),
                             Ask("action_if_variable", {"2", "3", "1"}), Ask("action_if_variable", {"2", "3", "2"})}),
     "", "no | yes | no"},
    {"variable_strings", Join({Ask("action_if_variable", {"'abc'", "'abd'", "1"}),
                               Ask("action_if_variable", {"'B'", "'a'", "2"}),
                               Ask("action_if_variable", {"'same'", "'same'", "0"})}),
     "", "yes | no | yes"},
    {"variable_mixed_kinds", Ask("action_if_variable", {"'1'", "1", "0"}), "", "no", {"Cannot compare arguments."}},
    {"first_and_last_room", Join({Ask("action_if_previous_room", {}), Ask("action_if_next_room", {})}), "",
     "no | yes"},
};

INSTANTIATE_TEST_SUITE_P(Questions, ActionFunctions, ::testing::ValuesIn(kQuestionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// As a question the script's return value decides: 0 + 0 + 1 is true only through the fifth
// argument. A missing script is reported, and the list goes on.
const FunctionCase kScriptCases[] = {
    {"execute_script", {Act("action_execute_script", {"scr_sum", "1", "2", "3", "4", "5"})}, "trace('after')", "after"},
    {"execute_script_result", Ask("action_execute_script", {"scr_sum", "0", "0", "0", "0", "1"}), "", "yes"},
    {"execute_missing_script", {Act("action_execute_script", {"-1", "0", "0", "0", "0", "0"})}, "trace('after')",
     "after", {"Trying to execute non-existing script."}},
};

INSTANTIATE_TEST_SUITE_P(Scripts, ActionFunctions, ::testing::ValuesIn(kScriptCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A failing script's error reaches the player once, as an error of the
// action.
TEST(ActionFunctionsScript, ErrorOfTheScriptIsReported) {
  FunctionCase c{"script_error", {Act("action_execute_script", {"scr_bad", "0", "0", "0", "0", "0"})},
                 "trace('after')", "after"};
  PlayedGame g(CaseGame(c), "action_fn_script_error");
  g.Start();
  EXPECT_EQ(g.TakeTrace(), "after");
  // Stops the test here on a wrong count, because the next line reads the first error.
  ASSERT_EQ(g.Errors.size(), 1u);
  // Only the script's name is required in the message, so its wording may change.
  EXPECT_NE(g.Errors[0].find("scr_bad"), std::string::npos) << g.Errors[0];
}

TEST(ActionFunctionsGame, RoomActionsChooseTheTransition) {
  struct Case {
    const char* name;
    std::string action;
    // The room index, then the transition kind, as seen in the room that was entered.
    const char* trace;
  };
  const Case cases[] = {
      {"another", Act("action_another_room", {"room1", "3"}), "1 3"},
      {"next", Act("action_next_room", {"5"}), "1 5"},
      {"current", Act("action_current_room", {"2"}), "0 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameDef def;
    // The score marks the change as made, so the room entered again does
    // not ask for another.
    const std::string once = ActionList({Act("action_if_score", {"0", "0"}, kQuestion), R"({"kind": "begin_block"})",
                                         Act("action_set_score", {"1"}), c.action, R"({"kind": "end_block"})"});
    // The watcher is carried over into the next room. Since room1 has no instances of its own, the
    // watcher is the one that can trace there.
    def.objects = {{"obj", {{"create", 0, "", once}}},
                   {"obj_watch", {{"other", 4, "trace(room, transition_kind)"}}, "", "", true}};
    def.rooms = {{"room0", {{"obj", 0, 0}, {"obj_watch", 0, 0}}}, {"room1"}};
    PlayedGame g(def, std::string("action_room_") + c.name);
    g.Start();
    // Drops what the first room traced, so the comparison below sees the change alone.
    g.TakeTrace();
    // The create event has only asked for the room; the change itself happens in this step.
    g.Step();
    EXPECT_EQ(g.TakeTrace(), c.trace);
    EXPECT_EQ(g.Errors, std::vector<std::string>());
  }
}

TEST(ActionFunctionsGame, EndAndRestartRequest) {
  GameDef def;
  // The trace behind the restart must stay silent: the request ends the action list at once.
  def.objects = {{"obj", {{"step", 0, "", ActionList({Act("action_restart_game", {}), Code("trace('not reached')")})}}}};
  def.rooms = {{"room0", {{"obj", 0, 0}}}};
  PlayedGame g(def, "action_restart_request");
  g.Start();
  // Steps the loop itself, after which the request can still be read.
  g.runner().Loop().Step();
  EXPECT_EQ(g.runner().Loop().RoomRequest(), -200);
  EXPECT_EQ(g.TakeTrace(), "");
}

// Sounds that do not exist are refused before anything is played.
TEST(ActionFunctionsSound, MissingSounds) {
  // The game defines no sounds, so index 3 does not exist. Playing and stopping it each report an
  // error, while asking whether it plays just answers no.
  FunctionCase c{"missing_sound",
                 Join({{Act("action_sound", {"3", "1"}), Act("action_end_sound", {"3", "0"})},
                       Ask("action_if_sound", {"3"})}),
                 "", "no",
                 {"Trying to play non-existing sound.", "Trying to stop non-existing sound."}};
  PlayedGame g(CaseGame(c), "action_fn_missing_sound");
  g.Start();
  EXPECT_EQ(g.TakeTrace(), c.trace);
  EXPECT_EQ(g.Errors, c.errors);
}

}  // namespace
}  // namespace vorlan::test
