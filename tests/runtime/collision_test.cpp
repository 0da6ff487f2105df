// Collision queries in a played game: points, rectangles, circles,
// ellipses and lines against precise and box masks, scaled and rotated
// instances, place_ tests that move the caller, and the grid that supplies
// the candidates agreeing with a walk of the whole list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/code_state.h"
#include "runtime/collision.h"
#include "runtime/instance.h"
#include "runtime/runtime_game.h"

namespace vorlan::test {
namespace {

struct QueryCase {
  const char* expression;
  const char* expected;
};

// The room: a solid 16 x 16 box at (100, 100); a disk (32 x 32 ellipse mask,
// origin at its centre) at (200, 200); the same disk stretched twice as wide
// at (300, 300); a 40 x 4 bar (origin at the middle of its left end) at
// (400, 100) turned to point up; a non-solid box at (130, 100); and the
// probe, a non-solid box at (0, 0), which asks.
const QueryCase kQueries[] = {
    // Points: the box covers 100..115; rounding decides the pixel.
    {"collision_point(100, 100, obj_box, true, false)", "100001"},
    {"collision_point(115.4, 115, obj_box, true, false)", "100001"},
    {"collision_point(116, 100, obj_box, false, false)", "-4"},
    {"collision_point(99.9, 100, obj_box, false, false)", "-4"},
    // Inside the disk's box but outside its ellipse.
    {"collision_point(186, 186, obj_disk, true, false)", "-4"},
    {"collision_point(186, 186, obj_disk, false, false)", "100002"},
    {"collision_point(200, 200, obj_disk, true, false)", "100002"},
    // The stretched disk reaches 268..331 across but stays 284..315 high.
    {"collision_point(325, 300, obj_disk, true, false)", "100003"},
    {"collision_point(325, 287, obj_disk, true, false)", "-4"},
    {"collision_point(325, 287, obj_disk, false, false)", "100003"},
    // The turned bar covers 398..401 across and 61..100 high.
    {"collision_point(400, 70, obj_bar, true, false)", "100004"},
    {"collision_point(399, 61, obj_bar, true, false)", "100004"},
    {"collision_point(420, 100, obj_bar, false, false)", "-4"},
    // all, an id, another id, and the caller left out or not.
    {"collision_point(100, 100, all, true, false)", "100001"},
    {"collision_point(100, 100, 100001, true, false)", "100001"},
    {"collision_point(100, 100, 100002, true, false)", "-4"},
    {"collision_point(5, 5, all, true, false)", "100006"},
    {"collision_point(5, 5, all, true, true)", "-4"},
    // Rectangles.
    {"collision_rectangle(90, 90, 100, 100, obj_box, true, false)", "100001"},
    {"collision_rectangle(99.4, 99.4, 90, 90, obj_box, true, false)", "-4"},
    {"collision_rectangle(180, 180, 187, 187, obj_disk, true, false)", "-4"},
    {"collision_rectangle(180, 180, 187, 187, obj_disk, false, false)", "100002"},
    // Circles: radius 0 is the point; the corner rule of the ellipse.
    {"collision_circle(200, 200, 0, obj_disk, true, false)", "100002"},
    {"collision_circle(180, 180, 5, obj_disk, false, false)", "-4"},
    {"collision_circle(180, 180, 6, obj_disk, false, false)", "100002"},
    {"collision_circle(108, 108, 3, obj_box, true, false)", "100001"},
    // Ellipses.
    {"collision_ellipse(100, 90, 140, 98, obj_box, false, false)", "-4"},
    {"collision_ellipse(96, 96, 104, 104, obj_box, true, false)", "100001"},
    {"collision_ellipse(176, 176, 186, 186, obj_disk, true, false)", "-4"},
    {"collision_ellipse(176, 176, 186, 186, obj_disk, false, false)", "100002"},
    // Lines: through the box, across it, past it, into the disk's corner.
    {"collision_line(0, 0, 300, 300, obj_box, true, false)", "100001"},
    {"collision_line(90, 120, 120, 90, obj_box, true, false)", "100001"},
    {"collision_line(150, 100, 180, 100, obj_box, false, false)", "-4"},
    {"collision_line(107, 0, 107, 99, obj_box, false, false)", "-4"},
    {"collision_line(107, 0, 107, 100, obj_box, true, false)", "100001"},
    {"collision_line(170, 170, 186, 186, obj_disk, true, false)", "-4"},
    {"collision_line(170, 170, 186, 186, obj_disk, false, false)", "100002"},
    {"collision_line(400, 0, 400, 200, obj_bar, true, false)", "100004"},
    // position_ functions (always precise).
    {"position_meeting(200, 200, obj_disk)", "1"},
    {"position_meeting(186, 186, obj_disk)", "0"},
    {"position_meeting(5, 5, self)", "1"},
    {"position_empty(50, 50)", "1"},
    {"position_empty(200, 200)", "0"},
    {"instance_position(400, 70, obj_bar)", "100004"},
    {"instance_position(5, 5, self)", "-4"},
    // place_ functions move the probe for the test: only the box is solid.
    {"place_free(90, 90)", "0"},
    {"place_free(84, 84)", "1"},
    {"place_free(130, 100)", "1"},
    {"place_empty(130, 100)", "0"},
    {"place_meeting(125, 100, 100001)", "0"},
    {"place_meeting(125, 100, obj_box)", "1"},
    {"place_meeting(110, 100, obj_box)", "1"},
    {"place_meeting(0, 0, self)", "0"},
    {"instance_place(120, 100, all)", "100005"},
    {"instance_place(200, 200, obj_disk)", "100002"},
    {"instance_place(186 - 16 + 3, 186 - 16 + 3, obj_disk)", "-4"},
    {"x + y", "0"},
    // Distances between boxes.
    {"distance_to_point(20, 5)", "5"},
    {"distance_to_point(8, 8)", "0"},
    {"round(distance_to_object(obj_box) * 1000)", "120208"},
    {"distance_to_object(obj_nothing)", "1000000"},
};

GameDef QueryGame() {
  GameDef def;
  def.sprites = {{"spr_box", 16, 16, 0, 0},
                 {"spr_disk", 32, 32, 16, 16, "ellipse"},
                 {"spr_bar", 40, 4, 0, 2, "rectangle"}};
  std::string code;
  for (const QueryCase& q : kQueries) code += "trace(" + std::string(q.expression) + ");\n";
  ObjectDef box{"obj_box", {}, "", "spr_box"};
  box.solid = true;
  def.objects = {box,
                 {"obj_disk", {}, "", "spr_disk"},
                 {"obj_bar", {}, "", "spr_bar"},
                 {"obj_probe", {{"other", 4, code}}, "", "spr_box"},
                 {"obj_nothing"}};
  def.rooms = {{"room0",
                {{"obj_box", 100, 100, "", 100001},
                 {"obj_disk", 200, 200, "", 100002},
                 {"obj_disk", 300, 300, "image_xscale = 2;", 100003},
                 {"obj_bar", 400, 100, "image_angle = 90;", 100004},
                 {"obj_box", 130, 100, "solid = false;", 100005},
                 {"obj_probe", 0, 0, "", 100006}}}};
  return def;
}

TEST(CollisionQueries, ShapesAgainstMasksAndBoxes) {
  PlayedGame g(QueryGame(), "collision_queries");
  g.Start();
  ASSERT_EQ(g.Trace.size(), std::size(kQueries));
  for (size_t i = 0; i < g.Trace.size(); ++i)
    EXPECT_EQ(g.Trace[i], kQueries[i].expected) << kQueries[i].expression;
  EXPECT_EQ(g.Errors, std::vector<std::string>());
}

// The bounding boxes the queries above rely on.
TEST(CollisionQueries, BoxesOfScaledAndTurnedInstances) {
  PlayedGame g(QueryGame(), "collision_boxes");
  g.Start();
  struct Box {
    int32_t id, left, top, right, bottom;
  };
  const Box boxes[] = {
      {100001, 100, 100, 115, 115}, {100002, 184, 184, 215, 215}, {100003, 268, 284, 331, 315},
      {100004, 398, 61, 401, 100},
  };
  for (const Box& b : boxes) {
    CInstance* inst = g.runner().Instances().Find(b.id);
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ((std::vector<int32_t>{inst->bbox_left, inst->bbox_top, inst->bbox_right, inst->bbox_bottom}),
              (std::vector<int32_t>{b.left, b.top, b.right, b.bottom}))
        << b.id;
  }
}

// Deactivated instances are not found, and found again once active; the
// region test uses bounding boxes.
TEST(CollisionQueries, DeactivatedInstancesAreNotFound) {
  GameDef def;
  def.sprites = {{"spr", 16, 16, 8, 8}};
  def.objects = {
      {"obj_ctl",
       {{"step", 0,
         "if (step == 0) instance_deactivate_region(90, 90, 20, 20, true, true); "
         "if (step == 1) instance_activate_region(0, 0, 91, 91, true); "
         "if (step == 2) instance_activate_all(); "
         "trace(step, collision_point(100, 100, obj_box, true, false), collision_point(300, 300, obj_box, true, false), "
         "collision_point(78, 78, obj_box, true, false), collision_point(140, 100, all, false, false)); step += 1;"},
        {"create", 0, "step = 0;"}}},
      {"obj_box", {}, "", "spr"},
  };
  // Boxes: on the region, reaching into it with a corner, outside it.
  def.rooms = {{"room0",
                {{"obj_ctl", 0, 0, "", 100001},
                 {"obj_box", 100, 100, "", 100002},
                 {"obj_box", 83, 83, "", 100003},
                 {"obj_box", 300, 300, "", 100004},
                 {"obj_box", 140, 100, "", 100005}}}};
  PlayedGame g(def, "collision_deactivated");
  g.Start();
  g.Step(3);
  EXPECT_EQ(g.TakeTrace(),
            "0 -4 100004 -4 100005 | 1 -4 100004 100003 100005 | 2 100002 100004 100003 100005");
}

// Destroying and changing the instances at a point: only those whose
// masks cover it, with their events.
TEST(CollisionQueries, DestroyingAndChangingAtAPoint) {
  GameDef def;
  def.sprites = {{"spr", 16, 16, 0, 0}, {"spr_disk", 32, 32, 16, 16, "ellipse"}};
  def.objects = {
      {"obj_box",
       {{"destroy", 0, "trace('destroy box', id);"}, {"create", 0, "trace('create box', id);"}},
       "",
       "spr"},
      {"obj_disk", {{"destroy", 0, "trace('destroy disk', id);"}}, "", "spr_disk"},
      {"obj_ctl",
       {{"other", 4,
         "position_destroy(110, 105); position_destroy(186, 186); position_change(205, 105, obj_box, true); "
         "position_change(305, 105, obj_box, false); position_change(505, 105, 99, false); "
         "trace(instance_number(obj_box), instance_number(obj_disk), instance_exists(100005), "
         "(100005).object_index, (100006).object_index);"}}},
  };
  // Two boxes overlap at the point; the disk's box covers (186, 186) but
  // its ellipse does not; two disks at (205, 105) and (305, 105); the box
  // at (505, 105) cannot become an object that does not exist.
  def.rooms = {{"room0",
                {{"obj_box", 100, 100, "", 100001},
                 {"obj_box", 108, 100, "", 100002},
                 {"obj_box", 500, 100, "", 100003},
                 {"obj_disk", 200, 200, "", 100004},
                 {"obj_disk", 205, 105, "", 100005},
                 {"obj_disk", 305, 105, "", 100006},
                 {"obj_ctl", 0, 0, "", 100007}}}};
  PlayedGame g(def, "collision_position");
  g.Start();
  // Changed instances keep their ids and are found under them; the
  // records they replace count no more.
  EXPECT_EQ(g.TakeTrace(),
            "create box 100001 | create box 100002 | create box 100003 | destroy box 100001 | destroy box 100002 | "
            "destroy disk 100005 | create box 100005 | 3 1 1 0 0");
  ASSERT_EQ(g.Errors.size(), 1u);
  EXPECT_EQ(g.Errors[0], "Asking to change into non-existing object: 99");
}

// Hundreds of instances, scaled, turned, moved, deactivated and destroyed:
// every search through the grid finds exactly what a walk of the list
// finds.
TEST(CollisionQueries, GridAgreesWithAWalkOfTheList) {
  GameDef def;
  def.sprites = {{"spr_box", 16, 16, 8, 8}, {"spr_disk", 24, 24, 12, 12, "ellipse"}, {"spr_big", 300, 20, 0, 0}};
  def.objects = {{"obj_box", {}, "", "spr_box"}, {"obj_disk", {}, "", "spr_disk"}, {"obj_big", {}, "", "spr_big"},
                 {"obj_child", {}, "obj_disk", "spr_box"}};
  def.rooms = {{"room0",
                {},
                "random_set_seed(7);"
                "for (i = 0; i < 400; i += 1) {"
                "  o = choose(obj_box, obj_disk, obj_child);"
                "  n = instance_create(random(800) - 80, random(600) - 60, o);"
                "  n.image_xscale = choose(1, 1, 2, 0.5, -1);"
                "  n.image_angle = choose(0, 0, 30, 90, 200);"
                "}"
                "instance_create(50, 50, obj_big); instance_create(-5000, 40, obj_big);"}};
  PlayedGame g(def, "collision_grid");
  g.Start();
  Runner& runner = g.runner();
  CInstanceDirectory& dir = runner.Instances();
  auto walk = [&](int32_t target, const RCollisionShape& shape, const CInstance* notme) -> CInstance* {
    const auto& list = target == owner::kAll ? dir.Instances() : dir.FamilyInstances(target);
    for (CInstance* inst : list)
      if (inst->Active() && inst != notme && Touches(*inst, shape)) return inst;
    return nullptr;
  };
  CRandomGenerator random;
  random.SetRandomSeed(11);
  auto coordinate = [&](double range) { return random.RandomFraction() * range - range / 8; };
  int32_t hits = 0;
  for (int round = 0; round < 6; ++round) {
    for (int k = 0; k < 150; ++k) {
      const double x1 = coordinate(800), y1 = coordinate(600);
      const double x2 = x1 + coordinate(120), y2 = y1 + coordinate(120);
      const bool precise = random.RandomBelow(2) == 0;
      const RCollisionShape shapes[] = {
          RCollisionShape::Point(x1, y1, precise),
          RCollisionShape::Of(RCollisionShape::kRectangle, precise, x1, y1, x2, y2),
          RCollisionShape::Of(RCollisionShape::kEllipse, precise, x1, y1, x2, y2),
          RCollisionShape::Of(RCollisionShape::kLine, precise, x1, y1, x2, y2),
      };
      for (const RCollisionShape& shape : shapes)
        for (int32_t target : {owner::kAll, 0, 1, 3}) {
          CInstance* expected = walk(target, shape, nullptr);
          EXPECT_EQ(FirstTouching(runner, target, shape, nullptr), expected)
              << "round " << round << " target " << target << " kind " << int(shape.kind);
          hits += expected != nullptr ? 1 : 0;
        }
      CInstance* self = dir.Instances()[static_cast<size_t>(k) % dir.Instances().size()];
      EXPECT_EQ(FirstTouching(runner, owner::kAll, RCollisionShape::Instance(*self), self),
                walk(owner::kAll, RCollisionShape::Instance(*self), self));
    }
    // Move everything, deactivate and destroy some, bring back others.
    for (CInstance* inst : dir.Instances()) {
      inst->SetPosition(inst->x + coordinate(200), inst->y + coordinate(200));
      if (random.RandomBelow(10) == 0) inst->SetAngle(inst->image_angle + 45);
      if (random.RandomBelow(15) == 0) inst->Destroyed = true;
      if (random.RandomBelow(12) == 0) inst->Deactivated = true;
    }
    for (CInstance* inst : dir.DeactivatedInstances())
      if (random.RandomBelow(3) == 0) inst->Deactivated = false;
    dir.UpdateActivation();
    if (round % 2 == 1) dir.RemoveDestroyed();
  }
  // The searches found something often enough to mean something.
  EXPECT_GT(hits, 1000);
}

}  // namespace
}  // namespace vorlan::test
