// Starting and ending the game, entering and leaving rooms, and carrying
// persistent instances from one room to the next.
#include <string>
#include <unordered_set>

#include "code/code.h"
#include "code/code_state.h"
#include "gamedata/game_data.h"
#include "resources/room_order.h"
#include "runtime/event_system.h"
#include "runtime/game_loop.h"
#include "runtime/instance.h"
#include "runtime/instance_lifecycle.h"
#include "runtime/runner.h"

namespace vorlan {

namespace {

// Writes a built-in variable that another subsystem keeps (by name, so the
// value reaches whoever holds it).
void WriteBuiltin(Runner& runner, CInstance& inst, const char* name, double value) {
  // The name is looked up on each call, and a name the table does not know is skipped silently.
  BuiltinVariableTable& table = runner.Code().Builtins;
  int32_t id = table.Find(name);
  if (id >= 0) table.Write(inst, id, 0, RValue(value));
}

}  // namespace

// Resets what a previous run may have left behind, then enters the first room. It returns false
// when the extensions fail to start, or when there is no game or no existing first room; no room
// has been entered then.
bool CGameLoop::GameStart() {
  Runner& r = runner_;
  RuntimeHooks& hooks = r.Hooks();
  r.Events().BuildEventLists();
  r.Code().Globals.Reset();
  score_ = 0;
  lives_ = -1;
  stepCounter_ = 0;
  // Writing a built-in needs an instance, and none exists before the first room, so a temporary
  // one stands in.
  CInstance scratch(r, 0, 0);
  WriteBuiltin(r, scratch, "cursor_sprite", -1);
  WriteBuiltin(r, scratch, "transition_kind", 0);
  if (seed_)
    r.Random().SetRandomSeed(*seed_);
  else
    r.Random().SeedFromClock();
  if (hooks.StartExtensions && !hooks.StartExtensions()) return false;
  // Room copies and carried instances from an earlier run must go before EnterRoom, which would
  // otherwise take an old copy for a visited room and bring the old carried instances in.
  FreeRoomCopies();
  carried_.clear();
  const GameData* game = r.Game();
  const int32_t first = game != nullptr ? FirstRoom(game->RoomOrder) : -1;
  if (game == nullptr || !game->Rooms.Exists(first)) return false;
  EnterRoom(first, true);
  return true;
}

void CGameLoop::GameEnd() {
  // The room is left first so that its room end and game end events still find their instances and
  // the running extensions.
  if (CurrentRoom() != nullptr) LeaveRoom(true);
  FreeRoomCopies();
  if (runner_.Hooks().EndExtensions) runner_.Hooks().EndExtensions();
}

// Dropping the room copies also drops the instance directories stored in them for persistent
// rooms.
void CGameLoop::FreeRoomCopies() {
  rooms_.clear();
  runner_.Instances().Clear();
}

void CGameLoop::EnterRoom(int32_t room, bool gameStart) {
  Runner& r = runner_;
  RuntimeHooks& hooks = r.Hooks();
  GameData* game = r.Game();
  // Cleared before any event runs, so that a request found at the end of this method was made by
  // the events of this entry.
  roomRequest_ = room_request::kNone;
  if (hooks.ClearInput) hooks.ClearInput();
  if (hooks.RemoveEffects) hooks.RemoveEffects();

  const CRoom* resource = game != nullptr ? game->Rooms.Get(room) : nullptr;
  if (resource == nullptr) return;
  // The list is indexed by room number and grows on demand; a null slot is a room without a
  // running copy. Entering room 4 first makes five slots, with 0 to 3 null.
  if (static_cast<size_t>(room) >= rooms_.size()) rooms_.resize(static_cast<size_t>(room) + 1);
  currentRoom_ = room;
  bool fresh = false;
  // The room's own instances, in list order, before any carried one.
  CodeState::InstanceBuffer ownBuffer(r.Code());
  std::vector<CInstance*>& own = ownBuffer.List();
  std::unique_ptr<CRunningRoom>& copy = rooms_[static_cast<size_t>(room)];
  // A null copy means a first visit, or a return to a room that was not persistent when left. Only
  // then are the placed instances built and the creation code and create events run.
  if (copy == nullptr) {
    fresh = true;
    copy = std::make_unique<CRunningRoom>();
    copy->Room = *resource;
    CInstanceDirectory& instances = r.Instances();
    instances.Clear();
    for (const RRoomInstance& placed : copy->Room.Instances) {
      CInstance& inst = instances.Add(placed.Id, placed.ObjectIndex);
      inst.SetObject(placed.ObjectIndex);
      inst.x = inst.xstart = inst.xprevious = placed.X;
      inst.y = inst.ystart = inst.yprevious = placed.Y;
      inst.CreationCode = placed.CreationCode;
      inst.ComputeBoundingBox();
      own.push_back(&inst);
    }
  } else if (copy->Instances != nullptr) {
    // Puts back the directory that LeaveRoom stored. The one in use until now comes back as the
    // return value and is dropped, and the last instance id passes to the restored directory so
    // numbering goes on.
    r.SwapInstances(std::move(copy->Instances));
  }
  if (hooks.ResizeForRoom) hooks.ResizeForRoom(gameStart);

  // Carried instances join before any creation code runs, so that code can find them. They are not
  // in the own list, so their create event does not run again here.
  ReceiveCarriedInstances();

  const std::string roomName = game->Rooms.Name(room);
  if (fresh) {
    // Creation code and create event alternate instance by instance.
    for (CInstance* inst : own) {
      // Skips a placed instance that a carried one with the same id has replaced, or that earlier
      // creation code has destroyed.
      if (!inst->Active()) continue;
      if (!inst->CreationCode.empty()) RunCreationCode(*inst, roomName);
      r.Events().PerformEvent(inst, inst, event_kind::kCreate, 0);
    }
  }
  if (gameStart) r.Events().PerformEventAll(event_kind::kOther, other_event::kGameStart);
  // Looked up again because the events above ran game code in between.
  CRoom* current = CurrentRoom();
  if (fresh && current != nullptr && !current->CreationCode.empty()) RunRoomCreationCode(*current, roomName);
  r.Events().PerformEventAll(event_kind::kOther, other_event::kRoomStart);
  // When an event has already asked for another room, this one is neither drawn nor shown with a
  // transition.
  if (roomRequest_ == room_request::kNone && automaticDraw_) {
    if (hooks.DrawRoom) hooks.DrawRoom();
    if (hooks.RoomTransition) hooks.RoomTransition();
    CInstance scratch(r, 0, 0);
    // The transition counts for one room change only; the next starts with none unless code sets
    // it again.
    WriteBuiltin(r, scratch, "transition_kind", 0);
  }
}

// Runs the end events, sets persistent instances aside, then stores or drops the room. The
// transition is captured first, while the old room is still intact.
void CGameLoop::LeaveRoom(bool gameEnd) {
  Runner& r = runner_;
  if (r.Hooks().CaptureTransition) r.Hooks().CaptureTransition();
  r.Instances().RemoveDestroyed();
  // The end events cannot redirect the change under way: if room 5 was requested and a room end
  // event asks for 7, the request goes back to 5.
  const int32_t saved = roomRequest_;
  roomRequest_ = room_request::kNone;
  r.Events().PerformEventAll(event_kind::kOther, other_event::kRoomEnd);
  if (gameEnd) r.Events().PerformEventAll(event_kind::kOther, other_event::kGameEnd);
  // A fatal error in these events still ends the game.
  if (roomRequest_ != room_request::kAbort) roomRequest_ = saved;
  // Runs after the end events so that the copies hold the changes those events made.
  CarryPersistentInstances();
  CRunningRoom* copy = RoomCopy(currentRoom_);
  if (copy != nullptr && copy->Room.Persistent) {
    // A persistent room keeps its whole directory, and an empty one takes its place for the next
    // room.
    copy->Instances = r.SwapInstances(r.NewInstanceDirectory());
  } else {
    r.Instances().Clear();
    if (copy != nullptr) rooms_[static_cast<size_t>(currentRoom_)].reset();
  }
}

void CGameLoop::CarryPersistentInstances() {
  Runner& r = runner_;
  for (CInstance* inst : r.Instances().Instances()) {
    if (!inst->Active() || !inst->persistent) continue;
    // The instance belongs to the directory that is about to be cleared or stored, so a copy owned
    // by the loop crosses over. Marking the old one destroyed keeps it from appearing twice when a
    // stored room comes back.
    auto carried = std::make_unique<CInstance>(r, inst->id, inst->object_index);
    CopyInstance(*carried, *inst);
    carried_.push_back(std::move(carried));
    inst->Destroyed = true;
  }
}

// Replaces whatever in the new room has the id of a carried instance. Returning with instance
// 100012 to the room that places it removes the placed one and keeps the carried one.
void CGameLoop::ReceiveCarriedInstances() {
  if (carried_.empty()) return;
  Runner& r = runner_;
  CInstanceDirectory& instances = r.Instances();
  std::unordered_set<int32_t> ids;
  for (const auto& carried : carried_) ids.insert(carried->id);
  for (CInstance* inst : instances.Instances())
    if (ids.count(inst->id) != 0) inst->Destroyed = true;
  // A deactivated namesake is brought back only to be removed with the
  // others, so it cannot return later.
  bool reactivate = false;
  for (CInstance* inst : instances.DeactivatedInstances())
    if (ids.count(inst->id) != 0) {
      inst->Deactivated = false;
      inst->Destroyed = true;
      reactivate = true;
    }
  if (reactivate) instances.UpdateActivation();
  for (const auto& carried : carried_) {
    CInstance& inst = CreateInstance(r, carried->object_index, carried->x, carried->y);
    const int32_t newId = inst.id;
    CopyInstance(inst, *carried);
    // The copy may have replaced the id, so the new one is put back; ChangeId then moves the
    // instance from the id it was created under to its old one.
    inst.id = newId;
    instances.ChangeId(inst, carried->id);
  }
  carried_.clear();
}

// Compiles and runs the code with the instance as both self and other. Errors are shown as not
// fatal and then cleared, so entering the room goes on with the next instance.
void CGameLoop::RunCreationCode(CInstance& inst, const std::string& roomName) {
  CodeState& code = runner_.Code();
  const std::string where = std::to_string(inst.id) + " in room " + roomName + "\r";
  CCode compiled(code, inst.CreationCode, false);
  if (!compiled.Compile()) {
    runner_.ShowRuntimeError("COMPILATION ERROR in creation code for instance " + where + code.LastErrorText(),
                             false);
    code.ClearError();
    return;
  }
  RValue result;
  if (!code.Execute(&inst, &inst, compiled, result)) {
    runner_.ShowRuntimeError("EXECUTION ERROR in creation code for instance " + where + code.LastErrorText(),
                             false);
    code.ClearError();
  }
}

void CGameLoop::RunRoomCreationCode(const CRoom& room, const std::string& roomName) {
  CodeState& code = runner_.Code();
  // Copied: the code may change the room it belongs to.
  const std::string source = room.CreationCode;
  CCode compiled(code, source, false);
  if (!compiled.Compile()) {
    runner_.ShowRuntimeError("COMPILATION ERROR in creation code of room " + roomName + "\r" + code.LastErrorText(),
                             false);
    code.ClearError();
    return;
  }
  // Room code runs for a stand-in instance that belongs to no list.
  CInstance scratch(runner_, 0, 0);
  RValue result;
  if (!code.Execute(&scratch, &scratch, compiled, result)) {
    runner_.ShowRuntimeError("EXECUTION ERROR in creation code of room " + roomName + "\r" + code.LastErrorText(),
                             false);
    code.ClearError();
  }
}

}  // namespace vorlan
