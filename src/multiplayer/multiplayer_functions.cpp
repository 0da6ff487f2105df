/*
 * Makes multiplayer callable from game code: each function converts its arguments, calls the
 * running game's CMultiplayer and converts the answer back. Several work in pairs:
 * mplay_session_find fills the list that the session name and join functions index,
 * mplay_player_find does so for player names and ids, and a successful mplay_message_receive sets
 * the message that the id, value, player and name functions read. A function that cannot use its
 * arguments may leave the result as the caller set it.
 */
#include "multiplayer/multiplayer_functions.h"

#include <cstdint>

#include "base/numbers.h"
#include "gamedata/game_data.h"
#include "multiplayer/multiplayer.h"
#include "platform/network.h"
#include "runtime/instance.h"
#include "runtime/runner.h"

namespace vorlan {

namespace {

// None of these raises an error: every failure shows only in the result.
#define BUILTIN(name) void name(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args)

CMultiplayer& MP(CInstance& self) { return self.runner().Multiplayer(); }
// Rounds instead of cutting off, so an index of 1.6 means entry 2.
int32_t Int(const RValue& v) { return RoundToInt(v.Real()); }
double Bool(bool b) { return b ? 1.0 : 0.0; }

// Sessions are found and joined only among copies of the same game.
RGuid GameGuid(CInstance& self) {
  const GameData* game = self.runner().Game();
  return game != nullptr ? game->Guid : RGuid{};
}

// The wire knows two kinds of value: whatever is not a string travels as a number.
RWireValue ToWire(const RValue& v) {
  return v.IsString() ? RWireValue::String(v.StdString()) : RWireValue::Number(v.Real());
}

RValue FromWire(const RWireValue& v) { return v.IsString ? RValue::String(v.Text) : RValue(v.Real); }

// A player argument: an id (0: every player) or a name looked up in a
// rebuilt player list. False for a name not in it or an id that cannot be.
bool PlayerArg(CInstance& self, const RValue& arg, uint32_t& id) {
  // The lookup rebuilds the player list, so indexes the game read earlier may then name other
  // players.
  if (arg.IsString()) return MP(self).PlayerByName(arg.Str(), id);
  // Goes through 64 bits because ids use the full unsigned range: 3000000000 is a possible id but
  // does not fit an int32_t. The check refuses -1, which the cast would turn into 4294967295.
  const int64_t n = RoundToInt64(arg.Real());
  if (n < 0 || n > UINT32_MAX) return false;
  id = static_cast<uint32_t>(n);
  return true;
}

// IPX, modem and serial have no provider, so a game that tries them gets 0 and can go on to
// TCP/IP.
BUILTIN(mplay_init_ipx) { result = 0.0; }
BUILTIN(mplay_init_tcpip) { result = Bool(MP(self).InitTcpip(args[0].Str())); }
BUILTIN(mplay_init_modem) { result = 0.0; }
BUILTIN(mplay_init_serial) { result = 0.0; }
BUILTIN(mplay_connect_status) { result = MP(self).ConnectStatus(); }
BUILTIN(mplay_end) { MP(self).End(); }
BUILTIN(mplay_ipaddress) { result = RValue::String(FirstInterfaceIpv4()); }

// CreateSession copies this setting, so a change reaches the next session created, not one already
// running.
BUILTIN(mplay_session_mode) { MP(self).MigrateHost = Int(args[0]) > 0; }
BUILTIN(mplay_session_create) {
  // A player count of 0 or less sets no limit beyond the general cap.
  result = Bool(MP(self).CreateSession(GameGuid(self), args[0].StdString(), Int(args[1]), args[2].StdString()));
}
BUILTIN(mplay_session_find) { result = MP(self).FindSessions(GameGuid(self)); }
BUILTIN(mplay_session_name) { result = RValue::String(MP(self).SessionName(Int(args[0]))); }
BUILTIN(mplay_session_join) {
  // The index refers to the last mplay_session_find, and the call can hold the game up while it
  // waits for the host.
  result = Bool(MP(self).JoinSession(GameGuid(self), Int(args[0]), args[1].StdString()));
}
// More than a read: if the host has ended the session, asking also closes it on this side.
BUILTIN(mplay_session_status) { result = MP(self).SessionStatus(); }
BUILTIN(mplay_session_end) { MP(self).EndSession(); }

BUILTIN(mplay_player_find) { result = MP(self).FindPlayers(); }
BUILTIN(mplay_player_name) {
  const auto& players = MP(self).Players();
  const int32_t i = Int(args[0]);
  // Reads the list as last rebuilt and gives an empty string for an index outside it.
  result = RValue::String(i >= 0 && static_cast<size_t>(i) < players.size() ? players[static_cast<size_t>(i)].second
                                                                              : std::string());
}
BUILTIN(mplay_player_id) {
  const auto& players = MP(self).Players();
  const int32_t i = Int(args[0]);
  // A double holds every 32-bit id exactly, so the id comes back unchanged when passed to
  // PlayerArg.
  result = i >= 0 && static_cast<size_t>(i) < players.size() ? static_cast<double>(players[static_cast<size_t>(i)].first)
                                                              : 0.0;
}

BUILTIN(mplay_data_write) {
  const int64_t index = RoundToInt64(args[0].Real());
  // Checked in 64 bits, before the narrowing: 4294967297 would otherwise become the valid index 1.
  if (CSharedData::ValidIndex(index)) MP(self).WriteData(static_cast<int32_t>(index), ToWire(args[1]));
}
BUILTIN(mplay_data_read) {
  const int64_t index = RoundToInt64(args[0].Real());
  // ReadData makes its own session check, so outside a session a valid index gives the real 0.
  if (CSharedData::ValidIndex(index)) result = FromWire(MP(self).ReadData(static_cast<int32_t>(index)));
}
// Affects only later mplay_data_write calls; messages choose their delivery by which send function
// is called.
BUILTIN(mplay_data_mode) { MP(self).GuaranteedData = args[0].Truth(); }

void Send(CInstance& self, RValue& result, const RValue* args, bool guaranteed) {
  uint32_t player = 0;
  // `player` starts as 0, which means everyone, so a failed lookup must stop here or a mistyped
  // name would send to all players.
  if (PlayerArg(self, args[0], player))
    result = Bool(MP(self).SendMessage(player, Int(args[1]), ToWire(args[2]), guaranteed));
}
BUILTIN(mplay_message_send) { Send(self, result, args, false); }
BUILTIN(mplay_message_send_guaranteed) { Send(self, result, args, true); }
BUILTIN(mplay_message_receive) {
  uint32_t player = 0;
  // The same guard: without it an unknown name would take the oldest message from anyone.
  if (PlayerArg(self, args[0], player)) result = Bool(MP(self).TakeMessage(player));
}
// This and the next three read a copy made by the last successful receive, so they keep their
// answers after a receive that finds nothing.
BUILTIN(mplay_message_id) { result = MP(self).Current().Id; }
BUILTIN(mplay_message_value) { result = FromWire(MP(self).Current().Value); }
BUILTIN(mplay_message_player) { result = static_cast<double>(MP(self).Current().Sender); }
BUILTIN(mplay_message_name) { result = RValue::String(MP(self).CurrentSenderName()); }
BUILTIN(mplay_message_count) {
  uint32_t player = 0;
  if (PlayerArg(self, args[0], player)) result = MP(self).CountMessages(player);
}
// An unknown name clears nothing, while 0 clears the messages of every sender.
BUILTIN(mplay_message_clear) {
  uint32_t player = 0;
  if (PlayerArg(self, args[0], player)) MP(self).ClearMessages(player);
}

// A function can be reached by name only through its row here.
const FunctionTableEntry kFunctions[] = {
    {"mplay_init_ipx", mplay_init_ipx, 0},
    {"mplay_init_tcpip", mplay_init_tcpip, 1},
    {"mplay_init_modem", mplay_init_modem, 2},
    {"mplay_init_serial", mplay_init_serial, 5},
    {"mplay_connect_status", mplay_connect_status, 0},
    {"mplay_end", mplay_end, 0},
    {"mplay_ipaddress", mplay_ipaddress, 0},
    {"mplay_session_mode", mplay_session_mode, 1},
    {"mplay_session_create", mplay_session_create, 3},
    {"mplay_session_find", mplay_session_find, 0},
    {"mplay_session_name", mplay_session_name, 1},
    {"mplay_session_join", mplay_session_join, 2},
    {"mplay_session_status", mplay_session_status, 0},
    {"mplay_session_end", mplay_session_end, 0},
    {"mplay_player_find", mplay_player_find, 0},
    {"mplay_player_name", mplay_player_name, 1},
    {"mplay_player_id", mplay_player_id, 1},
    {"mplay_data_write", mplay_data_write, 2},
    {"mplay_data_read", mplay_data_read, 1},
    {"mplay_data_mode", mplay_data_mode, 1},
    {"mplay_message_send", mplay_message_send, 3},
    {"mplay_message_send_guaranteed", mplay_message_send_guaranteed, 3},
    {"mplay_message_receive", mplay_message_receive, 1},
    {"mplay_message_id", mplay_message_id, 0},
    {"mplay_message_value", mplay_message_value, 0},
    {"mplay_message_player", mplay_message_player, 0},
    {"mplay_message_name", mplay_message_name, 0},
    {"mplay_message_count", mplay_message_count, 1},
    {"mplay_message_clear", mplay_message_clear, 1},
};

}  // namespace

// The count comes from the array itself, so a new row needs no other change. The table is static,
// and the pointer stays valid for the whole run.
const FunctionTableEntry* MultiplayerFunctionTable(size_t& count) {
  count = sizeof(kFunctions) / sizeof(kFunctions[0]);
  return kFunctions;
}

}  // namespace vorlan
