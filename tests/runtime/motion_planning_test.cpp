// Motion planning in a played game: linear and potential steps, paths
// planned around walls (and planning that gives up when boxed in), and
// shortest paths through grids.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "resources/path.h"
#include "runtime/runtime_game.h"

namespace vorlan::test {
namespace {

// Each fragment runs in the mover's own scope and must call trace exactly once, because its result
// is matched to its case by position alone. All fragments share one event, so a fragment that
// changes anything beyond the mover's position, speed and direction has to put it back itself.
struct CallCase {
  const char* code;
  const char* expected;
};

// The mover is a 16 x 16 box at (100, 100) heading 0 before each case; a
// solid box stands at (200, 100).
const CallCase kSteps[] = {
    {"r = mp_linear_step(110, 100, 4, false); trace(r, x, y, direction);", "0 104 100 0"},
    {"x = 108; r = mp_linear_step(110, 100, 4, false); trace(r, x);", "1 110"},
    // Within reach but taken: true, and no move.
    {"x = 180; r = mp_linear_step(190, 100, 20, false); trace(r, x);", "1 180"},
    {"x = 180; r = mp_linear_step(300, 100, 8, false); trace(r, x);", "0 180"},
    {"x = 180; r = mp_linear_step_object(300, 100, 8, obj_mover); trace(r, x);", "0 188"},
    {"direction = 45; r = mp_potential_step(x, y, 4, false); trace(r, direction);", "1 45"},
    // Heading 0 with the goal straight up: only 30 degrees of turn a step.
    {"r = mp_potential_step(100, 0, 4, false); trace(r, direction, round(x * 1000), round(y * 1000));",
     "0 30 103464 98000"},
    {"r = mp_potential_step(100, 98, 4, false); trace(r, x, y, direction);", "1 100 98 90"},
    {"mp_potential_settings(0, 0, 0, false); r = mp_potential_step(100, 0, 4, false); "
     "mp_potential_settings(30, 10, 3, true); trace(r, direction);",
     "0 1"},
};

// Puts the tested code into the mover's room start event. By then every placed instance exists, so
// the walls in extra can block the planner, and PlayedGame::Start alone runs the whole case
// without a single step. The mover stands at (100, 100) and extra is appended behind it.
GameDef PlanningGame(const std::string& code, std::vector<InstanceDef> extra = {}) {
  GameDef def;
  def.sprites = {{"spr", 16, 16, 0, 0}};
  // The path starts empty and has index 0, so any points found in it afterwards were put there by
  // the planning call.
  def.paths = {{"p_out", {}}};
  ObjectDef wall{"obj_wall", {}, "", "spr"};
  // The cases that pass false as the last argument are stopped by solid instances, so without this
  // flag the walls would not block them.
  wall.solid = true;
  // The order fixes the object indices: obj_mover is 0 and obj_wall is 1. Both use the 16 x 16
  // sprite, so a mover at x = 184 just touches a wall at x = 200 without overlapping it.
  def.objects = {{"obj_mover", {{"other", 4, code}}, "", "spr"}, wall};
  std::vector<InstanceDef> instances = {{"obj_mover", 100, 100, "", 100001}};
  instances.insert(instances.end(), extra.begin(), extra.end());
  def.rooms = {{"room0", instances}};
  return def;
}

TEST(MotionPlanning, StepsTowardsTheGoal) {
  std::string code;
  // The reset in front of each fragment keeps one case's movement out of the next. It does not
  // cover the mp_potential_settings values, which is why the last case restores 30, 10, 3, true
  // before it traces.
  for (const CallCase& c : kSteps) code += std::string("x = 100; y = 100; speed = 0; direction = 0;\n") + c.code + "\n";
  PlayedGame g(PlanningGame(code, {{"obj_wall", 200, 100, "", 100002}}), "planning_steps");
  g.Start();
  // A fragment that traces twice or not at all would shift every later result, and the loop below
  // could read past kSteps, so a wrong count ends the test here.
  ASSERT_EQ(g.Trace.size(), std::size(kSteps));
  for (size_t i = 0; i < g.Trace.size(); ++i) EXPECT_EQ(g.Trace[i], kSteps[i].expected) << kSteps[i].code;
  EXPECT_EQ(g.Errors, std::vector<std::string>());
}

// Writes the points as "x,y" pairs with single spaces between them, such as "10,10 16,48". An
// empty path gives an empty string and a missing one "no path", so a failed comparison tells the
// two apart. The casts drop fractions: 103.9 would show as 103.
std::string Points(const CPath* path) {
  std::string out;
  if (path == nullptr) return "no path";
  for (const TPathPoint& p : path->Points())
    out += (out.empty() ? "" : " ") + std::to_string(static_cast<int>(p.X)) + "," + std::to_string(static_cast<int>(p.Y));
  return out;
}

struct PathCase {
  const char* name;
  const char* code;
  // Added to the room next to the mover; their ids are left to the builder, as no case refers to a
  // wall by id.
  std::vector<InstanceDef> walls;
  const char* trace;
  // A null pointer means that the exact route is not compared, while an empty string demands a
  // path without points.
  const char* points;
};

// GoogleTest finds this through the argument's namespace and prints the case name instead of the
// bytes of the struct.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

// The walls that box a 16 x 16 mover at (100, 100) in on every side.
const std::vector<InstanceDef> kBox = {{"obj_wall", 84, 84},  {"obj_wall", 100, 84},  {"obj_wall", 116, 84},
                                       {"obj_wall", 84, 100}, {"obj_wall", 116, 100}, {"obj_wall", 84, 116},
                                       {"obj_wall", 100, 116}, {"obj_wall", 116, 116}};

// The traced x and y show that planning leaves the mover where it was. In the first case steps of
// 20 reach x = 180; the next, at 200, would overlap the wall, so the result is 0 but the points so
// far stay. Grid routes run through cell centres (16, 48, 80 and so on), with the exact start and
// goal at the ends. Negative coordinates are divided by the cell size and truncated: -10 / 32
// gives cell 0, which blocks the start, while -32 / 32 gives -1, outside the grid.
const PathCase kPaths[] = {
    {"LinearPathStopsAtTheWall", "r = mp_linear_path(p_out, 300, 100, 20, false); trace(r, x, y, direction);",
     {{"obj_wall", 200, 100}}, "0 100 100 0", "100,100 120,100 140,100 160,100 180,100"},
    {"LinearPathReachesAFreeGoal", "r = mp_linear_path(p_out, 100, 190, 40, false); trace(r, x, y);",
     {{"obj_wall", 200, 100}}, "1 100 100", "100,100 100,140 100,180 100,190"},
    {"BadStepSizeLeavesThePath", "r = mp_linear_path(p_out, 300, 100, 0, false); trace(r);", {}, "0", ""},
    {"PotentialPathGoesRoundTheWall", "r = mp_potential_path(p_out, 300, 100, 8, 4, false); trace(r, x, y);",
     {{"obj_wall", 200, 100}}, "1 100 100", nullptr},
    {"PotentialPathGivesUpWhenBoxedIn", "r = mp_potential_path(p_out, 300, 100, 4, 10, false); trace(r, x, y);",
     kBox, "0 100 100", nullptr},
    {"PotentialPathGivesUpWithoutTurning",
     "mp_potential_settings(30, 10, 3, false); r = mp_potential_path(p_out, 300, 100, 4, 10, false); "
     "mp_potential_settings(30, 10, 3, true); trace(r);",
     kBox, "0", nullptr},
    {"NoSuchPath", "r = mp_linear_path(7, 300, 100, 4, false); trace(r);", {}, "0", ""},
    // Grids of 32-pixel cells, 10 by 10, from (0, 0).
    {"GridPathGoesRoundForbiddenCells",
     "g = mp_grid_create(0, 0, 10, 10, 32, 32); mp_grid_add_rectangle(g, 64, 0, 64, 200); "
     "r = mp_grid_path(g, p_out, 10, 10, 150, 10, false); trace(g, r);",
     {}, "0 1", "10,10 16,48 16,80 16,112 16,144 16,176 16,208 16,240 48,240 80,240 112,240 112,208 112,176 "
                "112,144 112,112 112,80 112,48 112,16 150,10"},
    {"GridPathCutsNoCorners",
     "g = mp_grid_create(0, 0, 10, 10, 32, 32); mp_grid_add_cell(g, 0, 0); "
     "r = mp_grid_path(g, p_out, 10, 40, 40, 10, true); trace(r);",
     {}, "1", "10,40 48,48 40,10"},
    {"GridPathTakesDiagonals",
     "g = mp_grid_create(0, 0, 10, 10, 32, 32); r = mp_grid_path(g, p_out, 10, 10, 100, 100, true); trace(r);", {},
     "1", "10,10 48,48 80,80 100,100"},
    {"GridPathInOneCell",
     "g = mp_grid_create(0, 0, 10, 10, 32, 32); r = mp_grid_path(g, p_out, 3, 4, 20, 25, false); trace(r);", {}, "1",
     "3,4 20,25"},
    {"GridPathOutsideOrForbidden",
     "g = mp_grid_create(0, 0, 10, 10, 32, 32); mp_grid_add_cell(g, 3, 3); mp_grid_add_cell(g, 10, 0); "
     "trace(mp_grid_path(g, p_out, 10, 10, 320, 10, false), mp_grid_path(g, p_out, 10, 10, 100, 100, false), "
     "mp_grid_path(g, p_out, 10, 10, 310, 10, false));",
     {}, "0 0 1", nullptr},
    {"GridIndicesAreReused",
     "a = mp_grid_create(0, 0, 2, 2, 8, 8); b = mp_grid_create(0, 0, 2, 2, 8, 8); mp_grid_destroy(a); "
     "c = mp_grid_create(0, 0, 2, 2, 8, 8); mp_grid_destroy(99); mp_grid_clear_all(-1); trace(a, b, c);",
     {}, "0 1 0", nullptr},
    {"GridRectangleRoundsTowardsZero",
     "g = mp_grid_create(0, 0, 4, 1, 32, 32); mp_grid_add_rectangle(g, -40, 0, -10, 0); "
     "a = mp_grid_path(g, p_out, 5, 5, 100, 5, false); mp_grid_clear_all(g); "
     "mp_grid_add_rectangle(g, -80, 0, -32, 0); trace(a, mp_grid_path(g, p_out, 5, 5, 100, 5, false));",
     {}, "0 1", nullptr},
    {"GridMarksInstancesByMask",
     "g = mp_grid_create(0, 0, 10, 10, 32, 32); mp_grid_add_instances(g, obj_wall, true); "
     "r = mp_grid_path(g, p_out, 10, 112, 300, 112, false); trace(r);",
     {{"obj_wall", 200, 100}}, "1", "10,112 16,80 48,80 80,80 112,80 144,80 176,80 208,80 240,80 240,112 272,112 300,112"},
};

class PlannedPaths : public ::testing::TestWithParam<PathCase> {};

// Every case gets a game of its own, so grids, planner settings and path points cannot leak from
// one case into another.
TEST_P(PlannedPaths, FillThePath) {
  const PathCase& c = GetParam();
  PlayedGame g(PlanningGame(c.code, c.walls), std::string("planning_") + c.name);
  g.Start();
  EXPECT_EQ(g.TakeTrace(), c.trace);
  // Index 0 is p_out, the only path in the game, also for the case that asks for path 7.
  const CPath* path = g.game().Paths.Get(0);
  if (c.points != nullptr) EXPECT_EQ(Points(path), c.points);
  // The route round the wall is not pinned point by point; only its two ends and a minimum length
  // are checked.
  if (std::string(c.name) == "PotentialPathGoesRoundTheWall") {
    ASSERT_NE(path, nullptr);
    // Also guarantees that the last-point lookup below has a valid index.
    ASSERT_GE(path->PointCount(), 3);
    EXPECT_EQ(Points(path).substr(0, 7), "100,100");
    const TPathPoint last = path->GetPoint(path->PointCount() - 1);
    // Compared without a tolerance: the path must end on the goal itself, not merely within one
    // step of it.
    EXPECT_EQ(last.X, 300);
    EXPECT_EQ(last.Y, 100);
  }
  // Searching backwards from position 0 can only match at the very start, so this tests for a
  // prefix. In both cases the call is refused, and p_out must still be empty.
  if (std::string(c.name).rfind("BadStep", 0) == 0 || std::string(c.name) == "NoSuchPath")
    EXPECT_EQ(Points(path), "");
}

// The case names become part of the test names, so they have to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PlannedPaths, ::testing::ValuesIn(kPaths),
                         [](const ::testing::TestParamInfo<PathCase>& info) { return info.param.name; });

}  // namespace
}  // namespace vorlan::test
