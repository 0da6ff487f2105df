// Instances coming and going while events run: creation, destruction,
// changing object, with, deactivation, ids, and persistent instances
// carried between rooms.
#include <gtest/gtest.h>

#include "code/code_state.h"
#include "runtime/game_loop.h"
#include "runtime/instance.h"
#include "runtime/runtime_game.h"

namespace vorlan::test {
namespace {

TEST(InstanceLists, CreationAndDestructionInsideEvents) {
  GameDef def;
  def.objects = {
      {"obj_spawner",
       {{"create", 0, "trace('spawner create', instance_number(obj_item));"},
        {"step", 0,
         "var n; n = instance_create(x, y, obj_item); trace('made', n.tag, instance_number(obj_item)); "
         "with (obj_item) { if (tag == 1) instance_destroy(); } trace('left', instance_number(obj_item), "
         "instance_count);"}}},
      // New instances run their create event inside the creating code.
      {"obj_item",
       {{"create", 0, "tag = instance_number(obj_item); trace('item create', tag);"},
        {"destroy", 0, "trace('item destroy', tag);"},
        {"step", 0, "trace('item step', tag);"}}},
  };
  def.rooms = {{"room0", {{"obj_spawner", 0, 0}}}};
  PlayedGame g(def, "create_destroy");
  g.Start();
  EXPECT_EQ(g.TakeTrace(), "spawner create 0");
  g.Step();
  EXPECT_EQ(g.TakeTrace(), "item create 1 | made 1 1 | item destroy 1 | left 0 2");
  // The destroyed record is gone after the step.
  EXPECT_EQ(g.runner().Instances().Instances().size(), 1u);
  g.Step();
  EXPECT_EQ(g.TakeTrace(), "item create 1 | made 1 1 | item destroy 1 | left 0 2");
}

TEST(InstanceLists, DestroyingAndCreatingWhileTheStepWalksTheList) {
  GameDef def;
  // Each instance destroys the next one, creates a new one and deactivates
  // one: the dispatch must skip the ones taken away and never visit new ones.
  def.objects = {{"obj",
                  {{"step", 0,
                    "trace('step', id); with (id + 1) instance_destroy(); instance_create(0, 0, obj); "
                    "instance_deactivate_object(id + 3);"}}}};
  def.rooms = {{"room0",
                {{"obj", 0, 0, "", 100001},
                 {"obj", 0, 0, "", 100002},
                 {"obj", 0, 0, "", 100003},
                 {"obj", 0, 0, "", 100004},
                 {"obj", 0, 0, "", 100005},
                 {"obj", 0, 0, "", 100006}}}};
  def.last_instance_id = 100006;
  PlayedGame g(def, "walk_changes");
  g.Start();
  g.Step();
  // 100001 destroys 100002 and deactivates 100004; 100003 destroys 100004
  // (already inactive, so nothing) and deactivates 100006; 100005 destroys
  // 100006 (inactive) and deactivates 100008 (one of the new ones).
  EXPECT_EQ(g.TakeTrace(), "step 100001 | step 100003 | step 100005");
  std::vector<int32_t> active;
  for (CInstance* inst : g.runner().Instances().Instances()) active.push_back(inst->id);
  EXPECT_EQ(active, (std::vector<int32_t>{100001, 100003, 100005, 100007, 100009}));
  std::vector<int32_t> inactive;
  for (CInstance* inst : g.runner().Instances().DeactivatedInstances()) inactive.push_back(inst->id);
  EXPECT_EQ(inactive, (std::vector<int32_t>{100004, 100006, 100008}));
}

TEST(InstanceLists, ChangingObjectKeepsIdAndVariables) {
  GameDef def;
  def.objects = {
      {"obj_egg",
       {{"create", 0, "trace('egg create', id); hatched = 0;"},
        {"destroy", 0, "trace('egg destroy', id);"},
        {"step", 0, "alarm[4] = 7; hatched = 1; instance_change(obj_bird, true); trace('egg after', id, object_index);"}}},
      {"obj_bird",
       {{"create", 0, "trace('bird create', id, hatched, alarm[4]);"}, {"step", 0, "trace('bird step', id);"}}},
  };
  def.rooms = {{"room0", {{"obj_egg", 0, 0, "", 100020}}}};
  PlayedGame g(def, "change");
  g.Start();
  EXPECT_EQ(g.TakeTrace(), "egg create 100020");
  g.Step();
  // The code goes on with the old record; the new one is an instance of
  // obj_bird by the time obj_bird's instances get their step event.
  EXPECT_EQ(g.TakeTrace(), "egg destroy 100020 | bird create 100020 1 7 | egg after 100020 0 | bird step 100020");
  g.Step();
  EXPECT_EQ(g.TakeTrace(), "bird step 100020");
  CInstance* bird = g.runner().Instances().FindActive(100020);
  ASSERT_NE(bird, nullptr);
  EXPECT_EQ(bird->object_index, 1);
  EXPECT_EQ(g.runner().Instances().Instances().size(), 1u);
}

TEST(InstanceLists, NewIdsStayAboveObjectIndicesAndAreNeverReused) {
  GameDef def;
  def.last_instance_id = 5;
  def.objects = {{"obj",
                  {{"step", 0,
                    "var a, b; a = instance_create(0, 0, obj_other); with (a) instance_destroy(); "
                    "b = instance_create(0, 0, obj_other); trace(a, b, instance_create(0, 0, 99));"}}},
                 {"obj_other", {}}};
  // The builder numbers the placed instance after the last id: 6.
  def.rooms = {{"room0", {{"obj", 0, 0}}}};
  PlayedGame g(def, "ids");
  g.Start();
  g.Step();
  g.Step();
  // A game whose last id is below 100000 still gets ids that name no
  // object; a missing object creates nothing and gives noone.
  EXPECT_EQ(g.TakeTrace(), "100000 100001 -4 | 100002 100003 -4");
  EXPECT_EQ(g.Errors, (std::vector<std::string>{"Creating instance for non-existing object: 99",
                                                "Creating instance for non-existing object: 99"}));
}

TEST(InstanceLists, IdsStopAtTheirLimitInsteadOfWrapping) {
  GameDef def;
  def.last_instance_id = 2147483645;
  def.objects = {{"obj",
                  {{"step", 0,
                    "if (id == 2147483646) trace(instance_create(0, 0, obj), instance_create(0, 0, obj), "
                    "instance_copy(false), room_instance_add(room0, 0, 0, obj));"}}}};
  // The placed instance takes 2147483646, the first new one the last id.
  def.rooms = {{"room0", {{"obj", 0, 0}}}};
  PlayedGame g(def, "id_limit");
  g.Start();
  g.Step();
  EXPECT_EQ(g.TakeTrace(), "2147483647 -4 -4 -1");
  const std::string used = "Cannot create another instance: every instance id has been used.";
  EXPECT_EQ(g.Errors, (std::vector<std::string>{used, used,
                                                "Cannot add another instance: every instance id has been used."}));
}

TEST(InstanceLists, DeactivationByRegion) {
  GameDef def;
  def.sprites = {{"spr", 10, 10, 0, 0}};
  def.objects = {
      {"obj_ctl",
       {{"step", 0,
         "if (step == 0) instance_deactivate_region(0, 0, 100, 100, false, true); "
         "if (step == 1) instance_activate_region(0, 0, 200, 200, true); "
         "if (step == 2) instance_deactivate_region(0, 0, 100, 100, true, true); "
         "trace(step, instance_number(obj_box), instance_count); step += 1;"},
        {"create", 0, "step = 0;"}}},
      {"obj_box", {{"step", 0, "trace('box', id);"}}, "", "spr"},
  };
  // Boxes: inside, touching the region's edge, outside, far outside.
  def.rooms = {{"room0",
                {{"obj_ctl", 0, 0, "", 100001},
                 {"obj_box", 10, 10, "", 100002},
                 {"obj_box", 95, 50, "", 100003},
                 {"obj_box", 150, 150, "", 100004},
                 {"obj_box", 500, 500, "", 100005}}}};
  PlayedGame g(def, "region");
  g.Start();
  g.Step();
  // Step 0 keeps what touches the region: the others get no step event.
  EXPECT_EQ(g.TakeTrace(), "0 2 3 | box 100002 | box 100003");
  g.Step();
  // Activation appends the returning instances at the end of the list.
  EXPECT_EQ(g.TakeTrace(), "1 3 4 | box 100002 | box 100003 | box 100004");
  std::vector<int32_t> order;
  for (CInstance* inst : g.runner().Instances().Instances()) order.push_back(inst->id);
  EXPECT_EQ(order, (std::vector<int32_t>{100001, 100002, 100003, 100004}));
  g.Step();
  // Deactivating the inside leaves only what lies wholly outside it.
  EXPECT_EQ(g.TakeTrace(), "2 1 2 | box 100004");
}

TEST(InstanceLists, PersistentInstancesTravelBetweenRooms) {
  GameDef def;
  def.objects = {
      {"obj_hero",
       {{"create", 0, "trace('hero create', id); visits = 0;"},
        {"other", 4, "visits += 1; trace('hero room start', id, room, visits, x);"},
        {"step", 0, "x += 1; if (visits == 1 && room == 0) room_goto_next(); else if (room == 1) room_goto_previous();"}},
       "", "", true},
      {"obj_rock", {{"create", 0, "trace('rock create', room);"}}},
  };
  def.rooms = {
      {"start", {{"obj_hero", 5, 0, "trace('hero code');", 100001}, {"obj_rock", 0, 0}}},
      {"next", {{"obj_rock", 0, 0}}},
  };
  PlayedGame g(def, "persistent");
  g.Start();
  EXPECT_EQ(g.TakeTrace(), "hero code | hero create 100001 | rock create 0 | hero room start 100001 0 1 5");
  g.Step();
  // The hero arrives with its variables and id, without a create event.
  EXPECT_EQ(g.TakeTrace(), "rock create 1 | hero room start 100001 1 2 6");
  g.Step();
  // Back in the first room (fresh, as it is not persistent): the placed hero
  // with the same id is replaced by the one that travelled.
  EXPECT_EQ(g.TakeTrace(), "rock create 0 | hero room start 100001 0 3 7");
  int heroes = 0;
  for (CInstance* inst : g.runner().Instances().Instances()) heroes += inst->Active() && inst->object_index == 0;
  EXPECT_EQ(heroes, 1);
  EXPECT_EQ(g.runner().Instances().FindActive(100001)->x, 7);
}

TEST(InstanceLists, PersistentRoomsKeepTheirInstances) {
  GameDef def;
  def.objects = {
      {"obj_counter",
       {{"create", 0, "trace('create', room); n = 0;"},
        {"other", 4, "trace('room start', room, n);"},
        {"step", 0, "n += 1; if (room == 0 && n == 2) room_goto_next(); if (room == 1 && n == 3) room_goto_previous();"}}},
  };
  def.rooms = {{"keep", {{"obj_counter", 0, 0}}, "trace('room code');", true}, {"other", {{"obj_counter", 0, 0}}}};
  PlayedGame g(def, "persistent_room");
  g.Start();
  EXPECT_EQ(g.TakeTrace(), "create 0 | room code | room start 0 0");
  g.Step(2);
  EXPECT_EQ(g.TakeTrace(), "create 1 | room start 1 0");
  g.Step(3);
  // The kept room comes back as it was left: no creation code, no create
  // event, and the counter goes on from 2.
  EXPECT_EQ(g.TakeTrace(), "room start 0 2");
  EXPECT_EQ(g.runner().Instances().Instances().size(), 1u);
}

}  // namespace
}  // namespace vorlan::test
