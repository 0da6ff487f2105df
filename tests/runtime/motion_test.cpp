// Motion in a played game: friction and gravity step by step, the motion
// and move_ functions, and instances following paths with each end action,
// orientation, scale and speed factors.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "runtime/runtime_game.h"

namespace vorlan::test {
namespace {

// The setup runs once, when the instance is created, and the trace list is evaluated after each
// step's movement. The number of expected lines also sets how many steps the case runs.
struct StepCase {
  const char* name;
  const char* setup;  // the instance's creation code
  const char* trace;  // an expression list traced at every end step
  std::vector<std::string> expected;  // one line per step
};

// Makes GoogleTest name the case in its output rather than dump the struct's bytes.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

// With speed 5 and friction 2 the speeds are 3, 1 and 0: friction stops at zero instead of
// reversing the motion, so x goes 3, 4, 4. Gravity 1 gives speeds 1, 2 and 3, hence y = 1, 3, 6.
// When both are 1, the first step has no speed for friction to take and gravity gives 1; from then
// on friction removes that 1 and gravity returns it, so y grows by 1 each step.
const StepCase kMotionCases[] = {
    {"FrictionSlowsToAStop", "speed = 5; friction = 2;", "x, speed", {"3 3", "4 1", "4 0"}},
    {"FrictionSlowsBackwardsMotion", "speed = -3; friction = 1;", "x, speed", {"-2 -2", "-3 -1", "-3 0"}},
    {"GravityPullsDown", "gravity = 1;", "round(x), y, direction", {"0 1 270", "0 3 270", "0 6 270"}},
    {"GravityPullsSideways", "gravity = 0.5; gravity_direction = 0;", "x, y", {"0.500000 0", "1.500000 0", "3 0"}},
    // Friction first, then gravity, then the move.
    {"FrictionAgainstGravity", "hspeed = 4; friction = 1; gravity = 0.5;",
     "round(x * 1000), round(y * 1000), round(speed * 1000), round(direction * 1000)",
     {"3000 500 3041 350538", "5014 1336 2180 337463", "6104 2288 1447 318856", "6440 3082 863 292983"}},
    // Friction eats what gravity gave the step before.
    {"EqualFrictionAndGravityFallSteadily", "gravity = 1; friction = 1;", "y, speed", {"1 1", "2 1", "3 1"}},
};

class MotionSteps : public ::testing::TestWithParam<StepCase> {};

// A fresh game for each case, with one instance and no sprite, so nothing but friction, gravity
// and speed acts on it.
TEST_P(MotionSteps, FollowFrictionAndGravity) {
  const StepCase& c = GetParam();
  GameDef def;
  // Step event 2 is the end step, which comes after the instance has moved, so the first traced
  // line already holds the first step's movement.
  def.objects = {{"obj", {{"step", 2, std::string("trace(") + c.trace + ");"}}}};
  def.rooms = {{"room0", {{"obj", 0, 0, c.setup, 100001}}}};
  PlayedGame g(def, std::string("motion_") + c.name);
  g.Start();
  for (size_t step = 0; step < c.expected.size(); ++step) {
    g.Step();
    // TakeTrace also empties the trace, so each comparison sees the output of one step only.
    EXPECT_EQ(g.TakeTrace(), c.expected[step]) << "step " << step + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, MotionSteps, ::testing::ValuesIn(kMotionCases),
                         [](const ::testing::TestParamInfo<StepCase>& info) { return info.param.name; });

// The unnamed namespace keeps this type local to the file, so other test files can have a CallCase
// of their own. Results are matched by position, so each fragment must trace once.
struct CallCase {
  const char* code;
  const char* expected;
};

// The mover is a 16 x 16 box at (100, 100) before each case, at rest; a
// solid box stands at (200, 100) and a non-solid one at (300, 100).
const CallCase kCalls[] = {
    {"motion_set(90, 2); trace(hspeed, vspeed, direction, speed);", "0 -2 90 2"},
    {"motion_set(0, 3); motion_add(90, 4); trace(round(hspeed), vspeed, speed, round(direction * 1000));",
     "3 -4 5 53130"},
    {"move_towards_point(103, 104, 10); trace(hspeed, vspeed, round(direction * 1000));", "6 8 306870"},
    {"direction = 45; move_towards_point(x, y, 3); trace(direction, hspeed, vspeed);", "0 3 0"},
    {"y = 37; move_snap(16, 0); trace(x, y);", "96 37"},
    // Halves go to the even multiple.
    {"y = 25; move_snap(0, 10); trace(x, y);", "100 20"},
    {"x = 96; y = 40; a = place_snapped(16, 10); x = 97; trace(a, place_snapped(16, 10), place_snapped(0, 10));",
     "1 0 1"},
    {"x = -1; move_wrap(true, false, 0); a = x; x = 641; move_wrap(true, false, 0); b = x; "
     "x = -11; move_wrap(true, true, 10); trace(a, b, x, y);",
     "639 1 649 100"},
    {"y = 500; move_wrap(false, true, 0); trace(x, y);", "100 20"},
    {"move_contact_solid(0, 0); trace(x);", "184"},
    {"move_contact_solid(0, 50); trace(x);", "150"},
    {"x = 195; move_contact_solid(0, 0); trace(x);", "195"},
    {"x = 195; move_outside_solid(180, 0); trace(x);", "184"},
    {"move_outside_solid(180, 0); trace(x);", "100"},
    {"x = 250; move_contact_all(0, 0); a = x; x = 250; move_contact_solid(0, 100); trace(a, x);", "284 350"},
    {"move_contact(0); a = x; x = 195; move_contact(180); trace(a, x);", "184 184"},
    {"move_contact_solid(90, 0); trace(y);", "-900"},
    // Maximum distances far past everything end as soon as nothing is left
    // ahead, with the answers of the bounded forms.
    {"move_contact_solid(0, power(2, 32)); a = x; x = 100; move_contact_all(0, power(10, 30)); trace(a, x);",
     "184 184"},
    {"move_contact_solid(90, power(2, 31)); a = y; y = 100; move_contact_all(270, power(10, 30)); trace(a, y);",
     "-2147483547 2147483747"},
    {"x = 186; xprevious = 182; hspeed = 4; move_bounce_solid(false); trace(x, hspeed, vspeed);", "182 -4 0"},
    {"move_bounce_solid(false); trace(x, hspeed);", "100 0"},
    {"x = 182; speed = 4; move_bounce_solid(true); trace(direction);", "180"},
    {"x = 182; speed = 4; move_bounce_all(false); trace(hspeed);", "-4"},
    {"distance_to_point(x + 20, y); trace(distance_to_point(x + 20, y), distance_to_point(x + 3, y + 3));", "5 0"},
    {"move_random(16, 16); trace(x mod 16, y mod 16, bbox_left >= 0 && bbox_right < room_width && "
     "bbox_bottom < room_height, place_free(x, y));",
     "0 0 1 1"},
    {"path_start(p_line, 4, 0, false); a = path_index; path_end(); trace(a, path_index);", "0 -1"},
    {"path_start(5, 4, 0, false); trace(path_index);", "-1"},
    {"path_start(p_line, 4, 0, true); trace(x, y, path_position);", "0 0 0"},
    {"path_start(p_line, -4, 0, true); trace(x, y, path_position);", "256 0 1"},
};

// Runs all of kCalls in a single room start event, when the wall and the other box already exist;
// no step is run, so only the called functions and the assignments move the mover.
TEST(MotionFunctions, MoveTheCaller) {
  GameDef def;
  def.sprites = {{"spr", 16, 16, 0, 0}};
  // A straight line of 256 pixels at full speed. It has index 0, which is what path_index reads
  // while the mover follows it.
  def.paths = {{"p_line", {{0, 0, 100}, {256, 0, 100}}}};
  std::string code;
  // path_end is part of the reset because some cases leave the mover on p_line. Setting speed to 0
  // clears hspeed and vspeed too. xprevious is not reset, so the bounce case that needs it sets it
  // itself.
  for (const CallCase& c : kCalls)
    code += std::string("x = 100; y = 100; speed = 0; direction = 0; path_end();\n") + c.code + "\n";
  ObjectDef wall{"obj_wall", {}, "", "spr"};
  wall.solid = true;
  // obj_thing is not solid and so separates the two kinds of call: from x = 250, move_contact_all
  // stops at 300 - 16 = 284, while move_contact_solid goes its full 100 pixels to 350.
  def.objects = {{"obj_mover", {{"other", 4, code}}, "", "spr"}, wall, {"obj_thing", {}, "", "spr"}};
  // The wrapping cases depend on the default room size of 640 x 480: x = -1 becomes 639 and y =
  // 500 becomes 20.
  def.rooms = {{"room0",
                {{"obj_mover", 100, 100, "", 100001},
                 {"obj_wall", 200, 100, "", 100002},
                 {"obj_thing", 300, 100, "", 100003}}}};
  PlayedGame g(def, "motion_functions");
  g.Start();
  // Checked first, since the loop pairs results with cases by index and a missing or extra trace
  // would misalign them.
  ASSERT_EQ(g.Trace.size(), std::size(kCalls));
  for (size_t i = 0; i < g.Trace.size(); ++i) EXPECT_EQ(g.Trace[i], kCalls[i].expected) << kCalls[i].code;
  // This covers path_start with the missing path 5 as well: it leaves path_index at -1 and reports
  // no error.
  EXPECT_EQ(g.Errors, std::vector<std::string>());
}

// Both bounds count steps from 1. Every step up to the last one runs, but only those from the
// first bound on are traced, so a case can look at the end of the path without listing the 60 or
// so steps before it.
struct PathCase {
  const char* name;
  const char* setup;  // creation code of a walker at (100, 100)
  int32_t from;       // first step traced
  int32_t to;         // last step run
  const char* expected;
};

// Shows the case name in failure messages in place of raw bytes.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

// p_line runs 256 pixels to the right: at speed 4 each step covers 1/64.
const PathCase kPathCases[] = {
    {"StopAtTheEnd", "path_start(p_line, 4, 0, false);", 63, 65,
     "63 352 100 0 | end 64 | 64 356 100 -1 | 65 356 100 -1"},
    {"RestartFromTheBeginning", "path_start(p_line, 4, 1, false);", 63, 65,
     "63 352 100 0 | end 64 | 64 100 100 0 | 65 104 100 0"},
    {"ContinueFromWhereItEnded", "path_start(p_line, 4, 2, false);", 63, 65,
     "63 352 100 0 | end 64 | 64 356 100 0 | 65 360 100 0"},
    {"ReverseAtTheEnd", "path_start(p_line, 4, 3, false);", 63, 65,
     "63 352 100 0 | end 64 | 64 356 100 0 | 65 352 100 0"},
    {"ReverseBackAtTheStart", "path_start(p_line, 4, 3, false);", 127, 129,
     "127 104 100 0 | end 128 | 128 100 100 0 | 129 104 100 0"},
    {"TurnedUpByOrientation", "path_start(p_line, 4, 0, false); path_orientation = 90;", 1, 2,
     "1 100 96 0 | 2 100 92 0"},
    {"ScaledTwice", "path_start(p_line, 4, 0, false); path_scale = 2;", 1, 2, "1 104 100 0 | 2 108 100 0"},
    {"ScaledToNothingStaysPut", "path_start(p_line, 4, 0, false); path_scale = 0;", 1, 2,
     "1 100 100 0 | 2 100 100 0"},
    {"SlowPointsSlowTheWalker", "path_start(p_slow, 10, 0, false);", 1, 2, "1 110 100 1 | 2 120 100 1"},
    {"AbsoluteBackwardsFollowsThePathWhereItLies", "path_start(p_line, -4, 0, true);", 1, 2,
     "1 252 0 0 | 2 248 0 0"},
    {"BackwardsRestartWrapsToTheEnd", "path_start(p_line, -64, 1, true);", 3, 5,
     "3 64 0 0 | end 4 | 4 256 0 0 | 5 192 0 0"},
    {"NoLengthNoPath", "path_start(p_dot, 4, 0, false);", 1, 1, "1 100 100 -1"},
};

class PathMotion : public ::testing::TestWithParam<PathCase> {};

// The walker's events write the step number, the rounded position and path_index, which turns to
// -1 once the walker has left its path.
TEST_P(PathMotion, FollowsThePath) {
  const PathCase& c = GetParam();
  GameDef def;
  // At speed 4 the 256 pixels of p_line take 64 steps, which is why the end cases trace steps 63
  // to 65. p_slow falls from 100 to 50 percent along its way, and p_dot has a single point and so
  // no length to follow.
  def.paths = {{"p_line", {{0, 0, 100}, {256, 0, 100}}},
               {"p_slow", {{0, 0, 100}, {100, 0, 50}}},
               {"p_dot", {{5, 5, 100}}}};
  const std::string from = std::to_string(c.from);
  // The order within a step matters: the begin step event (1) raises the counter, then the walker
  // moves and may get its path end event (other 8), and the end step event (2) traces the result.
  // That is why "end 64" stands before the line of step 64 and carries the same number.
  def.objects = {{"obj_walker",
                  {{"create", 0, "step = 0;"},
                   {"step", 1, "step += 1;"},
                   {"other", 8, "if (step >= " + from + ") trace('end', step);"},
                   {"step", 2, "if (step >= " + from + ") trace(step, round(x), round(y), path_index);"}}}};
  // The creation code runs before the create event, so the walker is already on its path when step
  // is set to 0; the create event must not touch the path variables.
  def.rooms = {{"room0", {{"obj_walker", 100, 100, c.setup, 100001}}}};
  PlayedGame g(def, std::string("path_") + c.name);
  g.Start();
  // All steps run in one call; the conditions in the events, not this loop count, leave out the
  // early ones.
  g.Step(c.to);
  EXPECT_EQ(g.TakeTrace(), c.expected);
  // A path without length is refused quietly, so that case must not report an error either.
  EXPECT_EQ(g.Errors, std::vector<std::string>());
}

// Each name also goes into the name of the game built for its case.
INSTANTIATE_TEST_SUITE_P(Cases, PathMotion, ::testing::ValuesIn(kPathCases),
                         [](const ::testing::TestParamInfo<PathCase>& info) { return info.param.name; });

}  // namespace
}  // namespace vorlan::test
