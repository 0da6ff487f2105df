// Moving through the room order: next, previous, restart, game restart,
// and the requests that end the game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/game_loop.h"
#include "runtime/runtime_game.h"

namespace vorlan::test {
namespace {

// Three rooms; a persistent driver does `moves` at the step given by
// global.t and every room start is traced with the room's neighbours.
GameDef ThreeRooms(const std::string& moves) {
  GameDef def;
  ObjectDef driver{"driver",
                   {{"create", 0, "global.t = 0;"},
                    {"step", 1, "global.t += 1;"},
                    {"step", 0, moves},
                    {"other", 4, "trace(global.t, room, room_previous(room), room_next(room));"}}};
  driver.persistent = true;
  ObjectDef local{"local", {{"create", 0, "trace(\"fresh\", room);"}}};
  def.objects = {driver, local};
  def.rooms = {{"first", {{"driver", 0, 0}, {"local", 0, 0}}},
               {"second", {{"local", 0, 0}}},
               {"third", {{"local", 0, 0}}}};
  return def;
}

struct OrderCase {
  const char* name;
  const char* moves;
  int32_t steps;
  std::vector<std::string> trace;
  std::vector<std::string> errors;
};

class RoomOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(RoomOrder, Moves) {
  const OrderCase& c = GetParam();
  PlayedGame game(ThreeRooms(c.moves), std::string("rooms_") + c.name);
  game.Play(c.steps);
  EXPECT_EQ(game.Trace, c.trace);
  EXPECT_EQ(game.Errors, c.errors);
}

const OrderCase kOrderCases[] = {
    {"next_next_previous",
     "if (global.t == 1 || global.t == 2) room_goto_next(); if (global.t == 3) room_goto_previous();",
     5,
     {"fresh 0", "0 0 -1 1", "fresh 1", "1 1 0 2", "fresh 2", "2 2 1 -1", "fresh 1", "3 1 0 2"},
     {}},
    {"restart_makes_the_room_fresh",
     "if (global.t == 1) room_goto_next(); if (global.t == 2) room_restart();",
     4,
     {"fresh 0", "0 0 -1 1", "fresh 1", "1 1 0 2", "fresh 1", "2 1 0 2"},
     {}},
    {"goto_by_number", "if (global.t == 1) room_goto(2); if (global.t == 2) room = 0;", 4,
     // The driver is carried along; back in the first room the fresh copy's
     // own driver gives way to the carried one with its id.
     {"fresh 0", "0 0 -1 1", "fresh 2", "1 2 1 -1", "fresh 0", "2 0 -1 1"},
     {}},
    {"game_restart_starts_over", "if (global.t == 2) room_goto_next(); if (global.t == 3) game_restart();", 5,
     {"fresh 0", "0 0 -1 1", "fresh 1", "2 1 0 2", "fresh 0", "0 0 -1 1"},
     {}},
    {"previous_before_the_first", "room_goto_previous();", 5, {"fresh 0", "0 0 -1 1"},
     {"Moving to previous room before the first room."}},
    {"goto_missing_room", "room_goto(9);", 5, {"fresh 0", "0 0 -1 1"}, {"Unexisting room number: 9"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, RoomOrder, ::testing::ValuesIn(kOrderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RoomOrderQueries, NeighboursOfRoomsOutsideTheOrder) {
  PlayedGame game(ThreeRooms("trace(room_next(-1), room_previous(3), room_next(2), room_previous(0)); game_end();"),
                  "rooms_queries");
  game.Play(3);
  EXPECT_EQ(game.Trace, (std::vector<std::string>{"fresh 0", "0 0 -1 1", "-1 -1 -1 -1"}));
}

}  // namespace
}  // namespace vorlan::test
