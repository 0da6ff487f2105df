// The order in which a game's instances receive their events: the step's
// phases, object index before creation order, inheritance, the room start
// and end sequences, alarms and time lines.
#include <gtest/gtest.h>

#include "runtime/game_loop.h"
#include "runtime/instance.h"
#include "runtime/runtime_game.h"

namespace vorlan::test {
namespace {

TEST(EventOrder, StepPhasesGoByObjectIndexThenCreationOrder) {
  GameDef def;
  // obj_child has no events of its own: it receives obj_base's by
  // inheritance, in its own place in the object order.
  def.objects = {
      {"obj_base", {{"step", 1, "trace('begin', id)"}, {"step", 0, "trace('step', id)"}, {"step", 2, "trace('end', id)"}}},
      {"obj_child", {}, "obj_base"},
      {"obj_other", {{"step", 0, "trace('other step', id)"}}},
  };
  def.rooms = {{"room0",
                {{"obj_other", 0, 0, "", 100010},
                 {"obj_child", 0, 0, "", 100011},
                 {"obj_base", 0, 0, "", 100012},
                 {"obj_other", 0, 0, "", 100013},
                 {"obj_child", 0, 0, "", 100014}}}};
  PlayedGame g(def, "step_order");
  g.Start();
  g.TakeTrace();
  g.Step();
  EXPECT_EQ(g.TakeTrace(),
            "begin 100012 | begin 100011 | begin 100014 | "
            "step 100012 | step 100011 | step 100014 | other step 100010 | other step 100013 | "
            "end 100012 | end 100011 | end 100014");
}

TEST(EventOrder, RoomAndGameStartAndEnd) {
  GameDef def;
  const std::vector<EventDef> events = {
      {"create", 0, "trace('create', id)"},
      {"other", 2, "trace('game start', id)"},
      {"other", 4, "trace('room start', id, room)"},
      {"other", 5, "trace('room end', id, room)"},
      {"other", 3, "trace('game end', id)"},
      {"step", 0, "if (room == 0) room_goto_next(); else game_end();"},
  };
  def.objects = {{"obj", events}};
  def.rooms = {
      {"first", {{"obj", 0, 0, "trace('code', id)", 100001}, {"obj", 0, 0, "trace('code', id)", 100002}},
       "trace('room code', room)"},
      {"second", {{"obj", 0, 0, "trace('code', id)", 100003}}, "trace('room code', room)"},
  };
  PlayedGame g(def, "room_start_end");
  EXPECT_TRUE(g.Play(10));
  // The room change asked for in the first room's step takes the first
  // instance with it: the second instance's step never runs.
  EXPECT_EQ(g.TakeTrace(),
            "code 100001 | create 100001 | code 100002 | create 100002 | "
            "game start 100001 | game start 100002 | room code 0 | room start 100001 0 | room start 100002 0 | "
            "room end 100001 0 | room end 100002 0 | "
            "code 100003 | create 100003 | room code 1 | room start 100003 1 | "
            "room end 100003 1 | game end 100003");
  EXPECT_EQ(g.Errors, std::vector<std::string>());
}

TEST(EventOrder, AlarmsCountDownOnlyWhereTheObjectHasTheEvent) {
  GameDef def;
  def.objects = {{"obj",
                  {{"create", 0, "alarm[0] = 3; alarm[1] = 1; alarm[2] = 5; alarm[3] = 0;"},
                   {"alarm", 0, "trace('alarm 0'); alarm[0] = 2;"},
                   {"alarm", 1, "trace('alarm 1');"},
                   {"alarm", 3, "trace('alarm 3');"}}}};
  def.rooms = {{"room0", {{"obj", 0, 0}}}};
  PlayedGame g(def, "alarms");
  g.Start();
  std::vector<std::string> seen;
  for (int step = 1; step <= 7; ++step) {
    g.Step();
    seen.push_back(std::to_string(step) + ":" + g.TakeTrace());
  }
  // Set to 1 fires in the next step; set to 0 never fires; re-armed alarms
  // fire again.
  EXPECT_EQ(seen, (std::vector<std::string>{"1:alarm 1", "2:", "3:alarm 0", "4:", "5:alarm 0", "6:", "7:alarm 0"}));
  CInstance* inst = g.runner().Instances().Instances().front();
  // No alarm 2 event: alarm[2] stays where it was set.
  EXPECT_EQ(inst->alarm[2], 5);
  EXPECT_EQ(inst->alarm[3], -1);
}

TEST(EventOrder, TimeLinesRunTheirMomentsAndLoop) {
  GameDef def;
  def.time_lines = {{"tl_loop", {{0, "trace('at 0', timeline_position)"}, {10, "trace('at 10', timeline_position)"}}},
                    {"tl_back", {{2, "trace('back 2')"}, {4, "trace('back 4')"}, {6, "trace('back 6')"}}}};
  def.objects = {
      {"obj_fwd", {{"create", 0, "timeline_index = tl_loop; timeline_running = true; timeline_loop = true;"}}},
      // Backwards at speed 2 from position 6: moments with new < time <= old.
      {"obj_back",
       {{"create", 0,
         "timeline_index = tl_back; timeline_position = 6; timeline_speed = -2; timeline_running = true;"}}},
  };
  def.rooms = {{"room0", {{"obj_fwd", 0, 0}, {"obj_back", 0, 0}}}};
  PlayedGame g(def, "time_lines");
  g.Start();
  std::vector<std::string> seen;
  for (int step = 1; step <= 13; ++step) {
    g.Step();
    std::string t = g.TakeTrace();
    if (!t.empty()) seen.push_back(std::to_string(step) + ":" + t);
  }
  // The moment at 0 runs in the first step, the one at 10 in the eleventh;
  // passing the last moment with loop on returns to 0 for the next step.
  EXPECT_EQ(seen, (std::vector<std::string>{"1:at 0 1 | back 6", "2:back 4", "3:back 2", "11:at 10 11",
                                            "12:at 0 1"}));
}

TEST(EventOrder, InheritedEventsClimbTheParentChain) {
  GameDef def;
  def.objects = {
      {"obj_a",
       {{"create", 0, "trace('A create', event_object)"}, {"step", 0, "trace('A step', event_object)"},
        {"other", 10, "trace('A user 0')"}}},
      // B defines no step event: C's inherited step goes past it to A.
      {"obj_b", {{"create", 0, "trace('B create', event_object); event_inherited();"}}, "obj_a"},
      {"obj_c",
       {{"step", 0,
         "trace('C step', event_object); event_inherited(); trace('C after', event_type, event_number, "
         "event_object);"}},
       "obj_b"},
      {"obj_lone", {{"step", 0, "event_inherited(); trace('lone step'); event_perform(ev_alarm, 4);"}}},
  };
  def.rooms = {{"room0", {{"obj_c", 0, 0}, {"obj_lone", 0, 0}}}};
  PlayedGame g(def, "inherited");
  g.Start();
  // C has no create event: B's runs (defined by B), and its
  // event_inherited runs A's.
  EXPECT_EQ(g.TakeTrace(), "B create 1 | A create 0");
  g.Step();
  EXPECT_EQ(g.TakeTrace(), "C step 2 | A step 0 | C after 3 0 2 | lone step");
}

TEST(EventOrder, EventFunctionsPerformAtOnce) {
  GameDef def;
  def.objects = {
      {"obj_target", {{"create", 0, "trace('target create', id == other.id)"}, {"other", 13, "trace('user 3')"}}},
      {"obj_caller",
       {{"step", 0,
         "event_user(3); event_perform(ev_other, ev_user3); event_perform_object(obj_target, ev_create, 0); "
         "event_perform(ev_alarm, 0); trace('done', event_type, event_number); room_goto_next(); "
         "event_user(3); trace('still running');"}},
       "obj_target"},
  };
  def.rooms = {{"room0", {{"obj_caller", 0, 0, "", 100005}}}, {"room1"}};
  PlayedGame g(def, "event_functions");
  g.Start();
  EXPECT_EQ(g.TakeTrace(), "target create 1");
  g.Step();
  // After the room request the user event no longer runs, but the calling
  // code goes on.
  EXPECT_EQ(g.TakeTrace(), "user 3 | user 3 | target create 1 | done 3 0 | still running");
}

TEST(EventOrder, LivesAndHealthRunTheirEventsWhenTheyRunOut) {
  GameDef def;
  def.objects = {{"obj",
                  {{"other", 6, "trace('no lives', lives)"},
                   {"other", 9, "trace('no health', health)"},
                   {"step", 0,
                    "lives = 2; lives = 1; lives = 0; lives = -1; lives = 3; lives = 0.4; "
                    "health = 10; health = 0; health = -5; score = 2.5; trace('score', score);"}}}};
  def.rooms = {{"room0", {{"obj", 0, 0}}}};
  PlayedGame g(def, "lives_health");
  g.Start();
  g.Step();
  EXPECT_EQ(g.TakeTrace(), "no lives 0 | no lives 0 | no health 0 | score 2");
}

TEST(EventOrder, OtherEventsRepeatWhileTheyHold) {
  GameDef def;
  def.sprites = {{"spr", 16, 16, 8, 8}};
  def.objects = {
      // Without a shape the position decides; with one, the bounding box.
      {"obj_point", {{"other", 0, "trace('point outside', x)"}, {"step", 2, "x += 10;"}}},
      {"obj_shape", {{"other", 0, "trace('shape outside', x)"}, {"other", 1, "trace('shape boundary', x)"},
                     {"step", 2, "x += 10;"}},
       "", "spr"},
      {"obj_anim", {{"other", 7, "trace('animation end', image_index)"}}, "", "spr"},
  };
  def.rooms = {{"room0", {{"obj_point", 30, 10}, {"obj_shape", 30, 10}, {"obj_anim", 10, 10}}, "", false, 40, 40}};
  PlayedGame g(def, "other_events");
  g.Start();
  std::vector<std::string> seen;
  for (int step = 1; step <= 4; ++step) {
    g.Step();
    seen.push_back(g.TakeTrace());
  }
  // The box of obj_shape reaches 7 pixels right of x and 8 left of it; a
  // one-image sprite ends its animation every step.
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "animation end 0",
                      "shape boundary 40 | animation end 0",
                      "point outside 50 | shape outside 50 | shape boundary 50 | animation end 0",
                      "point outside 60 | shape outside 60 | shape boundary 60 | animation end 0"}));
}

TEST(EventOrder, RestartEndsAndStartsTheGameAgain) {
  GameDef def;
  def.objects = {{"obj",
                  {{"create", 0, "trace('create', id);"},
                   {"other", 2, "trace('game start', score); score += 10;"},
                   {"other", 3, "trace('game end');"},
                   {"step", 0, "trace('step'); game_restart(); trace('after restart');"}}}};
  def.rooms = {{"room0", {{"obj", 0, 0, "", 100001}}}};
  PlayedGame g(def, "restart");
  g.Start();
  g.Step();
  // The score starts from 0 again; the placed instance keeps its id.
  EXPECT_EQ(g.TakeTrace(),
            "create 100001 | game start 0 | step | after restart | game end | create 100001 | game start 0");
}

}  // namespace
}  // namespace vorlan::test
