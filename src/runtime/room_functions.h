#pragma once
// Requests to change room, restart or end the game, and the room order.
#include <cstddef>
#include <cstdint>

namespace vorlan {

class Runner;
struct FunctionTableEntry;

// Requests the room; a room that does not exist is a fatal error.
void RoomGoto(Runner& runner, int32_t room);

// room_goto, room_goto_previous, room_goto_next, room_restart,
// room_previous, room_next, game_end, game_restart.
const FunctionTableEntry* RoomFunctionTable(size_t& count);

}  // namespace vorlan
