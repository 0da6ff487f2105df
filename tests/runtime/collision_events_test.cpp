// Collision events of the step: which instances receive them and in what
// order, solid instances kept apart, bouncing off walls, inheritance on the
// other side, and precise masks deciding.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "runtime/runtime_game.h"

namespace vorlan::test {
namespace {

struct EventCase {
  const char* name;
  std::vector<ObjectDef> objects;
  std::vector<InstanceDef> instances;
  int32_t steps;
  // The trace of each step, in order.
  std::vector<std::string> expected;
};

void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }

ObjectDef Solid(ObjectDef o) {
  o.solid = true;
  return o;
}

// Every object's end step traces where its instances ended up.
const EventDef kWhere{"step", 2, "trace('at', id, x, y);"};

const EventCase kCases[] = {
    {"SolidInstancesStayApart",
     {Solid({"obj_a", {{"create", 0, "hspeed = 2;"}, {"collision", 1, "trace('a hits', other.id, x, other.x);"}, kWhere},
             "", "spr"}),
      Solid({"obj_b", {{"create", 0, "hspeed = -2;"}, {"collision", 0, "trace('b hits', other.id, x, other.x);"}, kWhere},
             "", "spr"})},
     {{"obj_a", 100, 100, "", 100001}, {"obj_b", 118, 100, "", 100002}},
     2,
     // Both moved back before their events, then moved on and back again.
     {"a hits 100002 100 118 | b hits 100001 118 100 | at 100001 100 100 | at 100002 118 100",
      "a hits 100002 100 118 | b hits 100001 118 100 | at 100001 100 100 | at 100002 118 100"}},
    {"NonSolidIsPutBackByASolidWall",
     {{"obj_ball", {{"create", 0, "vspeed = 3;"}, {"collision", 1, "trace('ball hits', y);"}, kWhere}, "", "spr"},
      Solid({"obj_wall", {}, "", "spr"})},
     {{"obj_ball", 100, 80, "", 100001}, {"obj_wall", 100, 100, "", 100002}},
     2,
     {"at 100001 100 83", "ball hits 83 | at 100001 100 83"}},
    {"EventsThatStopTheMotionLetTheSolidsRest",
     {Solid({"obj_a",
             {{"create", 0, "if (x < 110) hspeed = 2 else hspeed = -2;"},
              {"collision", 0, "speed = 0; trace('stop', id, x);"},
              kWhere},
             "", "spr"})},
     {{"obj_a", 100, 100, "", 100001}, {"obj_a", 120, 100, "", 100002}},
     3,
     {"at 100001 102 100 | at 100002 118 100", "stop 100001 102 | stop 100002 118 | at 100001 102 100 | at 100002 118 100",
      "at 100001 102 100 | at 100002 118 100"}},
    {"PairsOfOneObjectAreVisitedOnce",
     {{"obj_a", {{"collision", 0, "trace(id, 'meets', other.id);"}}, "", "spr"}},
     {{"obj_a", 100, 100, "", 100001}, {"obj_a", 104, 100, "", 100002}, {"obj_a", 108, 100, "", 100003},
      {"obj_a", 300, 100, "", 100004}},
     1,
     {"100001 meets 100002 | 100002 meets 100001 | 100001 meets 100003 | 100003 meets 100001 | "
      "100002 meets 100003 | 100003 meets 100002"}},
    {"ACollisionWithAParentCoversItsChildren",
     {{"obj_parent"},
      {"obj_child", {}, "obj_parent", "spr"},
      {"obj_hitter", {{"collision", 0, "trace('hit', other.id, other.object_index, event_number);"}}, "", "spr"}},
     {{"obj_child", 100, 100, "", 100001}, {"obj_hitter", 110, 110, "", 100002}, {"obj_child", 400, 100, "", 100003}},
     1,
     {"hit 100001 1 1"}},
    {"BallBouncesOffTheFloorReversingOnlyVspeed",
     {{"obj_ball",
       {{"create", 0, "hspeed = 2; vspeed = 3;"},
        {"collision", 1, "move_bounce_solid(false); trace('bounce', x, y, hspeed, vspeed);"},
        kWhere},
       "", "spr"},
      Solid({"obj_wall", {{"create", 0, "image_xscale = 5;"}}, "", "spr"})},
     {{"obj_ball", 100, 80, "", 100001}, {"obj_wall", 80, 100, "", 100002}},
     3,
     {"at 100001 102 83", "bounce 102 83 2 -3 | at 100001 104 80", "at 100001 106 77"}},
    {"BoxesMeetingOnlyAtTheirCornersDoNotTouch",
     {{"obj_disk", {{"collision", 0, "trace('touch', id, other.id);"}, kWhere}, "", "spr_disk"}},
     {{"obj_disk", 200, 200, "", 100001}, {"obj_disk", 229, 171, "", 100002}, {"obj_disk", 200, 229, "", 100003}},
     1,
     // The first two boxes overlap at a corner the ellipses leave empty;
     // the third overlaps the first where both ellipses are.
     {"touch 100001 100003 | touch 100003 100001 | at 100001 200 200 | at 100002 229 171 | at 100003 200 229"}},
    {"ADestroyedInstanceCollidesNoMore",
     {{"obj_a", {{"collision", 1, "trace('a meets', other.id); with (other) instance_destroy();"}}, "", "spr"},
      {"obj_b", {{"collision", 0, "trace('b meets', other.id);"}}, "", "spr"}},
     {{"obj_a", 100, 100, "", 100001}, {"obj_a", 104, 100, "", 100002}, {"obj_b", 102, 100, "", 100003}},
     1,
     // b's own event still runs after a's destroyed it; the second a finds
     // nothing left to meet.
     {"a meets 100003 | b meets 100001"}},
    {"ATurnedBarMeetsOnlyWhatItCrosses",
     {{"obj_bar", {{"create", 0, "image_angle = 45;"}, {"collision", 1, "trace('bar meets', other.id);"}}, "",
       "spr_bar"},
      {"obj_box", {}, "", "spr"}},
     // Both boxes lie in the bar's box; only the second lies across the bar.
     {{"obj_bar", 400, 100, "", 100001}, {"obj_box", 420, 90, "", 100002}, {"obj_box", 410, 80, "", 100003}},
     1,
     {"bar meets 100003"}},
    {"APathWalkerIsHeldByASolidWall",
     {{"obj_walker",
       {{"create", 0, "path_start(p_line, 4, 0, false);"},
        {"collision", 1, "trace('held', x, round(path_position * 64));"},
        {"step", 2, "trace('at', x, round(path_position * 64));"}},
       "", "spr"},
      Solid({"obj_wall", {}, "", "spr"})},
     {{"obj_walker", 100, 100, "", 100001}, {"obj_wall", 130, 100, "", 100002}},
     5,
     // Put back with its path position before the event, and again after
     // the retried step along the path still meets the wall.
     {"at 104 1", "at 108 2", "at 112 3", "held 112 3 | at 112 3", "held 112 3 | at 112 3"}},
};

class CollisionEvents : public ::testing::TestWithParam<EventCase> {};

TEST_P(CollisionEvents, FollowTheRules) {
  const EventCase& c = GetParam();
  GameDef def;
  def.sprites = {{"spr", 16, 16, 0, 0}, {"spr_disk", 32, 32, 16, 16, "ellipse"}, {"spr_bar", 40, 4, 0, 2}};
  def.paths = {{"p_line", {{0, 0, 100}, {256, 0, 100}}}};
  def.objects = c.objects;
  def.rooms = {{"room0", c.instances}};
  PlayedGame g(def, std::string("collision_events_") + c.name);
  g.Start();
  g.TakeTrace();
  for (int32_t step = 0; step < c.steps; ++step) {
    g.Step();
    EXPECT_EQ(g.TakeTrace(), c.expected[static_cast<size_t>(step)]) << "step " << step + 1;
  }
  EXPECT_EQ(g.Errors, std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Cases, CollisionEvents, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EventCase>& info) { return info.param.name; });

}  // namespace
}  // namespace vorlan::test
