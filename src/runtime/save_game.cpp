/*
 * Turns the running game into a flat binary stream and back. The stream has no field tags, so the
 * writing and reading halves must agree on order and size, and a change to one needs the same
 * change in the other. Loading first reads everything into temporaries and replaces the live
 * rooms, instances and globals only once the whole stream has been accepted. The script functions
 * at the end differ in timing: saving happens at once, while loading is only requested from the
 * main loop.
 */
#include "runtime/save_game.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

#include "base/numbers.h"
#include "code/code_state.h"
#include "gamedata/game_data.h"
#include "gamedata/stream.h"
#include "platform/paths.h"
#include "resources/room.h"
#include "runtime/game_loop.h"
#include "runtime/instance.h"
#include "runtime/runner.h"
#include "library/library_state.h"

namespace vorlan {

namespace {

// These two must equal the version number that the variable list and the global store write at
// their start, since loading compares against them before handing the stream over.
constexpr int32_t kLocalsVersion = 440;
constexpr int32_t kGlobalsVersion = 700;
// The smallest instance record: 31 integers, 29 reals, an empty string and
// an empty variable list.
constexpr size_t kMinInstanceRecord = 31 * 4 + 29 * 8 + 4 + 8;

// Built-in variables another subsystem keeps, read and written by name so
// the value reaches whoever holds it.
double ReadBuiltin(Runner& runner, const char* name) {
  // Accessors need an instance to work on, so a temporary one that joins no directory stands in.
  // An unknown name or a failed read gives 0.
  BuiltinVariableTable& table = runner.Code().Builtins;
  CInstance scratch(runner, 0, 0);
  RValue value;
  const int32_t id = table.Find(name);
  if (id < 0 || !table.Read(scratch, id, 0, value)) return 0;
  return value.Real();
}

// Goes through the table like an assignment in a script would, so the variable's own setter runs.
// An unknown name is ignored.
void WriteBuiltin(Runner& runner, const char* name, double value) {
  BuiltinVariableTable& table = runner.Code().Builtins;
  CInstance scratch(runner, 0, 0);
  const int32_t id = table.Find(name);
  if (id >= 0) table.Write(scratch, id, 0, RValue(value));
}

// The step counter is wider than its slot in the file. It saturates instead of wrapping:
// 3000000000 is stored as 2147483647, not as a negative number.
int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// The field order here is the file format. ReadInstanceFields repeats it, ReadInstances skips over
// part of it by byte count, and kMinInstanceRecord adds up its size, so a new field has to be
// added in all of them.
void WriteInstance(CStream& s, const CInstance& i) {
  s.WriteInteger(i.id);
  s.WriteInteger(i.sprite_index);
  for (double v : {i.image_index, i.image_speed, i.image_xscale, i.image_yscale, i.image_angle, i.image_alpha})
    s.WriteReal(v);
  s.WriteInteger(i.image_blend);
  s.WriteInteger(i.mask_index);
  for (double v : {i.depth, i.x, i.y, i.xstart, i.ystart, i.xprevious, i.yprevious, i.direction, i.speed,
                   i.friction, i.gravity_direction, i.gravity, i.hspeed, i.vspeed})
    s.WriteReal(v);
  for (int32_t v : {i.bbox_left, i.bbox_right, i.bbox_top, i.bbox_bottom}) s.WriteInteger(v);
  s.WriteBoolean(i.visible);
  s.WriteBoolean(i.solid);
  s.WriteBoolean(i.persistent);
  s.WriteInteger(i.object_index);
  // No count is written, so the number of alarms is part of the format and changing it makes the
  // records incompatible.
  for (int32_t a : i.alarm) s.WriteInteger(a);
  s.WriteBoolean(i.Destroyed);
  s.WriteBoolean(i.Deactivated);
  s.WriteInteger(i.path_index);
  for (double v : {i.path_position, i.path_positionprevious, i.path_speed, i.path_scale, i.path_orientation})
    s.WriteReal(v);
  s.WriteInteger(i.path_endaction);
  s.WriteReal(i.PathOriginX);
  s.WriteReal(i.PathOriginY);
  s.WriteInteger(i.timeline_index);
  s.WriteReal(i.timeline_position);
  s.WriteReal(i.timeline_speed);
  s.WriteBoolean(i.timeline_running);
  s.WriteBoolean(i.timeline_loop);
  s.WriteString(i.CreationCode);
  i.Locals.WriteTo(s);
}

// Fields in the order they were written; the caller made the instance with
// its id and object.
bool ReadInstanceFields(CStream& s, CInstance& i) {
  // The fields are assigned directly instead of through SetSprite, SetPosition or SetSpeed, so
  // each value is taken from the stream rather than derived from another.
  i.sprite_index = s.ReadInteger();
  for (double* v : {&i.image_index, &i.image_speed, &i.image_xscale, &i.image_yscale, &i.image_angle, &i.image_alpha})
    *v = s.ReadReal();
  i.image_blend = s.ReadInteger();
  i.mask_index = s.ReadInteger();
  for (double* v : {&i.depth, &i.x, &i.y, &i.xstart, &i.ystart, &i.xprevious, &i.yprevious, &i.direction, &i.speed,
                    &i.friction, &i.gravity_direction, &i.gravity, &i.hspeed, &i.vspeed})
    *v = s.ReadReal();
  // As saved: the boxes are not computed again.
  for (int32_t* v : {&i.bbox_left, &i.bbox_right, &i.bbox_top, &i.bbox_bottom}) *v = s.ReadInteger();
  i.visible = s.ReadBoolean();
  i.solid = s.ReadBoolean();
  i.persistent = s.ReadBoolean();
  const int32_t object = s.ReadInteger();
  // The instance was created with an object index found by peeking ahead. Meeting a different one
  // here means the skip distance and the field order disagree, and the load is given up.
  if (object != i.object_index) return false;
  for (int32_t& a : i.alarm) a = s.ReadInteger();
  i.Destroyed = s.ReadBoolean();
  i.Deactivated = s.ReadBoolean();
  i.path_index = s.ReadInteger();
  for (double* v : {&i.path_position, &i.path_positionprevious, &i.path_speed, &i.path_scale, &i.path_orientation})
    *v = s.ReadReal();
  i.path_endaction = s.ReadInteger();
  i.PathOriginX = s.ReadReal();
  i.PathOriginY = s.ReadReal();
  i.timeline_index = s.ReadInteger();
  i.timeline_position = s.ReadReal();
  i.timeline_speed = s.ReadReal();
  i.timeline_running = s.ReadBoolean();
  i.timeline_loop = s.ReadBoolean();
  i.CreationCode = s.ReadString();
  // A variable list of another version would leave the rest unreadable.
  const size_t at = s.Position();
  if (s.ReadInteger() != kLocalsVersion) return false;
  // ReadFrom expects the version at the start of its data, so the stream goes back to it after the
  // check.
  s.SetPosition(at);
  i.Locals.ReadFrom(s);
  return true;
}

}  // namespace

// Reads and writes the loop's own state for saved games.
class CSaveGame {
 public:
  static void Write(Runner& runner, CStream& s);
  // Returns an empty string on success and otherwise the message to show the player.
  static std::string Read(Runner& runner, CStream& s, const std::string& file);

 private:
  static void WriteInstances(CStream& s, const CInstanceDirectory* instances);
  static bool ReadInstances(Runner& runner, CStream& s, CInstanceDirectory& instances);
};

void CSaveGame::WriteInstances(CStream& s, const CInstanceDirectory* instances) {
  // Two zero counts stand for the empty active and deactivated lists, because the reader expects
  // both lists for every room.
  if (instances == nullptr) {
    s.WriteInteger(0);
    s.WriteInteger(0);
    return;
  }
  // Active instances come first, then the deactivated ones, each list led by its count.
  for (const std::vector<CInstance*>* list : {&instances->Instances(), &instances->DeactivatedInstances()}) {
    s.WriteInteger(static_cast<int32_t>(list->size()));
    for (const CInstance* inst : *list) WriteInstance(s, *inst);
  }
}

void CSaveGame::Write(Runner& runner, CStream& s) {
  CGameLoop& loop = runner.Loop();
  const GameData* game = runner.Game();
  // The version and the game id come first so that a foreign file can be refused before anything
  // else is interpreted.
  s.WriteInteger(kSavedGameVersion);
  s.WriteInteger(game != nullptr ? game->GameId : 0);
  s.WriteInteger(loop.currentRoom_);
  s.WriteInteger(RoundToInt(ReadBuiltin(runner, "transition_kind")));
  s.WriteInteger(loop.score_);
  s.WriteInteger(loop.lives_);
  s.WriteReal(loop.health_);
  s.WriteInteger(RoundToInt(ReadBuiltin(runner, "cursor_sprite")));
  s.WriteInteger(Clamp32(loop.stepCounter_));
  s.WriteBoolean(loop.automaticDraw_);
  runner.Code().Globals.Save(s);
  s.WriteInteger(static_cast<int32_t>(loop.rooms_.size()));
  // Empty slots are written too, as a lone false, so a slot's position remains the room index.
  // With rooms 0 and 2 of three in use, the stream holds true and a room, false, true and a room.
  for (size_t r = 0; r < loop.rooms_.size(); ++r) {
    const CRunningRoom* copy = loop.rooms_[r].get();
    s.WriteBoolean(copy != nullptr);
    if (copy == nullptr) continue;
    // The current room's instances are the runner's; a persistent room
    // left behind keeps its own.
    const CInstanceDirectory* instances =
        static_cast<int32_t>(r) == loop.currentRoom_ ? &runner.Instances() : copy->Instances.get();
    WriteSavedRoom(s, copy->Room, [instances](CStream& out) { WriteInstances(out, instances); });
  }
  // The counters are saved so that ids handed out after loading continue from the saved point
  // instead of repeating ids already in use.
  s.WriteInteger(runner.Instances().LastInstanceId());
  s.WriteInteger(game != nullptr ? game->LastTileId : 0);
}

bool CSaveGame::ReadInstances(Runner& runner, CStream& s, CInstanceDirectory& instances) {
  const GameData* game = runner.Game();
  // The two passes match the active and deactivated lists of WriteInstances. Both add to the same
  // directory, since the Deactivated flag in each record tells them apart.
  for (int list = 0; list < 2; ++list) {
    const int32_t count = s.ReadInteger();
    // A damaged count is refused before any instance is made. Dividing the remaining bytes avoids
    // an overflowing product: a minimal record takes 368 bytes, so 1000 remaining bytes allow at
    // most 2 instances.
    if (count < 0 || static_cast<size_t>(count) > s.Remaining() / kMinInstanceRecord) return false;
    for (int32_t k = 0; k < count; ++k) {
      const int32_t id = s.ReadInteger();
      // The object index comes later in the record; peek at it so that the
      // instance joins the right lists.
      const size_t at = s.Position();
      // Jumps 200 bytes from sprite_index to object_index: the sprite, six image reals, blend,
      // mask, fourteen motion reals, four box edges and three booleans of 4 bytes each.
      s.Skip(4 + 6 * 8 + 4 + 4 + 14 * 8 + 4 * 4 + 3 * 4);
      const int32_t object = s.ReadInteger();
      s.SetPosition(at);
      // The id must lie in the range of instance ids and the object must exist in this game,
      // because Add uses both to register the instance.
      if (id < kFirstInstanceId || game == nullptr || !game->Objects.Exists(object)) return false;
      CInstance& inst = instances.Add(id, object);
      if (!ReadInstanceFields(s, inst)) return false;
    }
  }
  // Must follow both passes, when the Deactivated flags have been read from the records.
  instances.UpdateActivation();
  return true;
}

std::string CSaveGame::Read(Runner& runner, CStream& s, const std::string& file) {
  const std::string failed = "Failed to load game from file " + file;
  GameData* game = runner.Game();
  // The game id, the objects and the tile counter are all needed below, so nothing can be loaded
  // without a game.
  if (game == nullptr) return failed;
  try {
    if (s.ReadInteger() != kSavedGameVersion) return "Cannot load game saved with other version.";
    if (s.ReadInteger() != game->GameId) return "This is a save file for a different game!";
    // Everything goes into temporaries first: a file that cannot be read
    // to its end leaves the running game untouched.
    const int32_t current = s.ReadInteger();
    const int32_t transition = s.ReadInteger();
    const int32_t score = s.ReadInteger();
    const int32_t lives = s.ReadInteger();
    const double health = s.ReadReal();
    const int32_t cursor = s.ReadInteger();
    const int32_t steps = s.ReadInteger();
    const bool automaticDraw = s.ReadBoolean();
    const size_t globalsAt = s.Position();
    // Checked ahead of Load, then rewound, because Load reads the version itself.
    if (s.ReadInteger() != kGlobalsVersion) return failed;
    s.SetPosition(globalsAt);
    GlobalStore globals;
    if (!globals.Load(s)) return failed;
    const int32_t slots = s.ReadInteger();
    // Every slot takes at least its 4-byte boolean, which limits the count before the vector is
    // allocated: 40 remaining bytes allow at most 10 slots.
    if (slots < 0 || static_cast<size_t>(slots) > s.Remaining() / 4) return failed;
    std::vector<std::unique_ptr<CRunningRoom>> rooms(static_cast<size_t>(slots));
    for (auto& copy : rooms) {
      // The pointer stays null for a room without saved state, and the next slot follows directly.
      if (!s.ReadBoolean()) continue;
      copy = std::make_unique<CRunningRoom>();
      copy->Instances = runner.NewInstanceDirectory();
      CInstanceDirectory& instances = *copy->Instances;
      if (!ReadSavedRoom(s, copy->Room, [&](CStream& in) { return ReadInstances(runner, in, instances); }))
        return failed;
    }
    const int32_t lastInstanceId = s.ReadInteger();
    const int32_t lastTileId = s.ReadInteger();
    // The current room has to be one of the loaded ones, because its instances are taken out
    // through this pointer just below.
    if (current < 0 || current >= slots || rooms[static_cast<size_t>(current)] == nullptr) return failed;

    // The whole file is good: it replaces the game.
    CGameLoop& loop = runner.Loop();
    // The current room's instances belong to the runner, not to its room copy. They have to be
    // moved out before the vector is, as rooms can't be indexed afterwards.
    std::unique_ptr<CInstanceDirectory> running = std::move(rooms[static_cast<size_t>(current)]->Instances);
    loop.rooms_ = std::move(rooms);
    std::unique_ptr<CInstanceDirectory> old = runner.SwapInstances(std::move(running));
    old.reset();
    // SwapInstances carries the old id counter over, so the saved one can only be set after the
    // swap.
    runner.Instances().SetLastInstanceId(lastInstanceId);
    game->LastTileId = lastTileId;
    loop.currentRoom_ = current;
    loop.score_ = score;
    loop.lives_ = lives;
    loop.health_ = health;
    loop.stepCounter_ = steps;
    loop.automaticDraw_ = automaticDraw;
    runner.Code().Globals = std::move(globals);
    WriteBuiltin(runner, "transition_kind", transition);
    WriteBuiltin(runner, "cursor_sprite", cursor);
    RuntimeHooks& hooks = runner.Hooks();
    // Either hook may be empty when the loop runs headless. Passing false means this isn't a game
    // start, so only the region is fitted to the loaded room.
    if (hooks.ClearInput) hooks.ClearInput();
    if (hooks.ResizeForRoom) hooks.ResizeForRoom(false);
    return "";
  } catch (const StreamReadError&) {
    return failed;
  } catch (const DecompressError&) {
    return failed;
  }
}

// The id keeps quick saves of different games apart: game 42 uses "_save42.sav".
std::string QuickSaveName(const GameData& game) { return "_save" + std::to_string(game.GameId) + ".sav"; }

void WriteSavedGame(Runner& runner, CStream& stream) { CSaveGame::Write(runner, stream); }

std::string ReadSavedGame(Runner& runner, CStream& stream, const std::string& file) {
  return CSaveGame::Read(runner, stream, file);
}

bool SaveGame(Runner& runner, const std::string& file) {
  // Tested before any work is done. The error isn't fatal, so the game goes on and the caller gets
  // false.
  if (runner.Library().SecureMode && LeavesCurrentFolder(file)) {
    runner.ShowRuntimeError("In secure mode you cannot save game to file " + file, false);
    return false;
  }
  // The complete save is built in memory first, so the target file isn't touched until serializing
  // has finished.
  CStream s;
  WriteSavedGame(runner, s);
  if (file.empty() || !s.SaveToFile(HostPath(file))) {
    runner.ShowRuntimeError("Failed to save game to file " + file, false);
    return false;
  }
  return true;
}

// An empty name or a missing file gives false without a message, while a file that exists but
// can't be read or accepted also shows an error.
bool LoadGame(Runner& runner, const std::string& file) {
  if (file.empty()) return false;
  const std::string path = HostPath(file);
  std::error_code error;
  // The error_code overload keeps file system failures from throwing; they count as a missing
  // file.
  if (!std::filesystem::is_regular_file(path, error)) return false;
  CStream s;
  if (!s.LoadFromFile(path)) {
    runner.ShowRuntimeError("Failed to load game from file " + file, false);
    return false;
  }
  const std::string problem = ReadSavedGame(runner, s, file);
  if (!problem.empty()) {
    runner.ShowRuntimeError(problem, false);
    return false;
  }
  return true;
}

namespace {

// The script gets no result. A failure reaches the player through the runtime error that SaveGame
// shows.
void F_game_save(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  SaveGame(self.runner(), args[0].StdString());
}

void F_game_load(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  Runner& runner = self.runner();
  // Only remembers the name and files a request. Loading destroys the current instance directory,
  // which must not happen while code of one of its instances is still running.
  runner.Loop().LoadFile() = args[0].StdString();
  runner.Loop().SetRoomRequest(room_request::kLoad);
}

void F_sleep(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  Runner& runner = self.runner();
  const int64_t ms = RoundToInt64(args[0].Real());
  // Zero, negative and tiny values that round to 0 return at once.
  if (ms <= 0) return;
  // The clock works in microseconds, so 250 becomes 250000. Values too large to multiply are
  // capped at the largest 64-bit number instead of overflowing.
  const int64_t micros = ms > std::numeric_limits<int64_t>::max() / 1000 ? std::numeric_limits<int64_t>::max() : ms * 1000;
  // The message hook is handed to the wait, so window messages can be handled during a long sleep.
  runner.Loop().Clock().Wait(micros, runner.Hooks().ProcessMessages);
}

const FunctionTableEntry kTable[] = {
    {"game_load", F_game_load, 1},
    {"game_save", F_game_save, 1},
    {"sleep", F_sleep, 1},
};

}  // namespace

// The table is static, so the returned pointer stays valid and the caller must not free it; the
// number of entries comes back through count.
const FunctionTableEntry* SaveGameFunctionTable(size_t& count) {
  count = std::size(kTable);
  return kTable;
}

}  // namespace vorlan
