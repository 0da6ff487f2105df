/*
 * Gives game code its functions for changing rooms and for ending or restarting the game. Those
 * that change something only record a request with the game loop, so the calling code runs on in
 * the current room. Moving before the first or after the last room, or to a room that does not
 * exist, is a fatal error that requests an abort instead. The two query functions answer from the
 * room order and request nothing.
 */
#include "runtime/room_functions.h"

#include <string>

#include "base/numbers.h"
#include "code/function_registry.h"
#include "gamedata/game_data.h"
#include "resources/room_order.h"
#include "runtime/game_loop.h"
#include "runtime/instance.h"
#include "runtime/runner.h"

namespace vorlan {

void RoomGoto(Runner& runner, int32_t room) {
  const GameData* game = runner.Game();
  if (game == nullptr || !game->Rooms.Exists(room)) {
    runner.ShowRuntimeError("Unexisting room number: " + std::to_string(room), true);
    // Set again after the error has been shown, so that the abort is the last request recorded
    // even if the error sink ran code of its own.
    runner.Loop().SetRoomRequest(room_request::kAbort);
    return;
  }
  runner.Loop().SetRoomRequest(room);
}

namespace {

// Room numbers arrive as reals and are rounded, not cut off: 2.7 means room 3.
int32_t Int(const RValue& v) { return RoundToInt(v.Real()); }

const std::vector<int32_t>& Order(const Runner& runner) {
  // Without a game a reference must still point at something that outlives the call, hence the
  // static empty list.
  static const std::vector<int32_t> kNone;
  return runner.Game() != nullptr ? runner.Game()->RoomOrder : kNone;
}

void F_room_goto(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  RoomGoto(self.runner(), Int(args[0]));
}

void F_room_goto_previous(CInstance& self, CInstance&, int32_t, RValue&, const RValue*) {
  Runner& runner = self.runner();
  // Previous means earlier in the room order, not a lower room number; a negative result says
  // there is none.
  int32_t previous = PreviousRoom(Order(runner), runner.Loop().CurrentRoomIndex());
  if (previous < 0) {
    runner.ShowRuntimeError("Moving to previous room before the first room.", true);
    runner.Loop().SetRoomRequest(room_request::kAbort);
    return;
  }
  runner.Loop().SetRoomRequest(previous);
}

void F_room_goto_next(CInstance& self, CInstance&, int32_t, RValue&, const RValue*) {
  Runner& runner = self.runner();
  int32_t next = NextRoom(Order(runner), runner.Loop().CurrentRoomIndex());
  if (next < 0) {
    runner.ShowRuntimeError("Moving to next room after the last room.", true);
    runner.Loop().SetRoomRequest(room_request::kAbort);
    return;
  }
  runner.Loop().SetRoomRequest(next);
}

void F_room_restart(CInstance& self, CInstance&, int32_t, RValue&, const RValue*) {
  Runner& runner = self.runner();
  // A restart is a request for the room already current, so a persistent room gets its stored
  // instances back rather than fresh ones.
  runner.Loop().SetRoomRequest(runner.Loop().CurrentRoomIndex());
}

void F_room_previous(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  const Runner& runner = self.runner();
  int32_t room = Int(args[0]);
  bool exists = runner.Game() != nullptr && runner.Game()->Rooms.Exists(room);
  // Unlike room_goto_previous, an unknown room or the lack of an earlier one gives -1 without an
  // error.
  result.SetReal(exists ? PreviousRoom(Order(runner), room) : -1);
}

void F_room_next(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  const Runner& runner = self.runner();
  int32_t room = Int(args[0]);
  bool exists = runner.Game() != nullptr && runner.Game()->Rooms.Exists(room);
  result.SetReal(exists ? NextRoom(Order(runner), room) : -1);
}

void F_game_end(CInstance& self, CInstance&, int32_t, RValue&, const RValue*) {
  self.runner().Loop().SetRoomRequest(room_request::kEnd);
}

void F_game_restart(CInstance& self, CInstance&, int32_t, RValue&, const RValue*) {
  self.runner().Loop().SetRoomRequest(room_request::kRestart);
}

// Each entry holds the name, the function and its argument count. Functions with a count of 1 read
// args[0] unchecked, so the count must match what the body uses.
const FunctionTableEntry kTable[] = {
    {"room_goto", F_room_goto, 1},
    {"room_goto_previous", F_room_goto_previous, 0},
    {"room_goto_next", F_room_goto_next, 0},
    {"room_previous", F_room_previous, 1},
    {"room_next", F_room_next, 1},
    {"room_restart", F_room_restart, 0},
    {"game_end", F_game_end, 0},
    {"game_restart", F_game_restart, 0},
};

}  // namespace

const FunctionTableEntry* RoomFunctionTable(size_t& count) {
  count = std::size(kTable);
  // The table is static: the caller gets a pointer that stays valid and must not free it.
  return kTable;
}

}  // namespace vorlan
