#pragma once
// What the resource functions share: reading their arguments, reaching the
// game's tables from the calling instance, reporting their errors, and
// telling graphics about changed pictures.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/numbers.h"
#include "code/function_registry.h"
#include "code/value.h"
#include "gamedata/game_data.h"
#include "library/library_state.h"
#include "platform/paths.h"
#include "runtime/instance.h"
#include "runtime/runner.h"
#include "runtime/runtime_hooks.h"

namespace vorlan::resfn {

// Index and integer arguments: rounded, ties to even.
inline int32_t Int(const RValue& v) { return RoundToInt(v.Real()); }
inline int64_t Int64(const RValue& v) { return RoundToInt64(v.Real()); }
inline double Real(const RValue& v) { return v.Real(); }
// A boolean argument: at least 0.5.
inline bool Flag(const RValue& v) { return v.Real() >= 0.5; }
// The remove-background and smooth arguments of the screen and surface
// grabs: only above 0.5.
inline bool StrictFlag(const RValue& v) { return v.Real() > 0.5; }

// The game the calling instance plays; every resource function needs one,
// and a runner without a game answers as if no resource existed.
inline GameData* Game(CInstance& self) { return self.runner().Game(); }

inline void Error(CInstance& self, const std::string& message) { self.runner().ShowRuntimeError(message, false); }

// Secure mode keeps the picture saves inside the current folder, as it
// keeps every other file a game writes: true (after the message) when the
// name is refused.
inline bool RefusedInSecureMode(CInstance& self, const char* what, const std::string& name) {
  if (!self.runner().Library().SecureMode || !LeavesCurrentFolder(name)) return false;
  Error(self, std::string("In secure mode you cannot save ") + what + " to file " + name);
  return true;
}

inline void PicturesChanged(CInstance& self, int32_t kind, int32_t index) {
  const auto& hook = self.runner().Hooks().PicturesChanged;
  if (hook) hook(kind, index);
}
inline void PicturesReleasing(CInstance& self, int32_t kind, int32_t index) {
  const auto& hook = self.runner().Hooks().PicturesReleasing;
  if (hook) hook(kind, index);
}

// Takes back the last Add after a failed load, so the next Add reuses the
// index.
template <typename Table>
void RemoveLast(Table& table) {
  if (table.Count() > 0) table.Resize(static_cast<size_t>(table.Count() - 1));
}

// The exists and two name functions every resource kind has.
template <typename Table>
void ExistsResult(const Table& table, const RValue& index, RValue& result) {
  result.SetReal(table.Exists(Int64(index)) ? 1 : 0);
}
template <typename Table>
void NameResult(const Table& table, const RValue& index, RValue& result) {
  result.SetString(table.Name(Int64(index)));
}

// Compiles an action added at run time (object_event_add,
// timeline_moment_add). A compile error is a fatal error shown with the
// place of the action as the event context; the context of the running
// event is restored afterwards.
void CompileAddedAction(CInstance& self, CAction& action, int32_t kind, int32_t owner, int32_t number,
                        int32_t action_index);

// Appends one module's table to the whole list.
void AppendTable(std::vector<FunctionTableEntry>& all, const FunctionTableEntry* entries, size_t count);

// The tables of the resource function files.
const FunctionTableEntry* SpriteFunctions(size_t& count);
const FunctionTableEntry* BackgroundFunctions(size_t& count);
const FunctionTableEntry* PathFunctions(size_t& count);
const FunctionTableEntry* FontFunctions(size_t& count);
const FunctionTableEntry* TimeLineFunctions(size_t& count);
const FunctionTableEntry* ObjectFunctions(size_t& count);
const FunctionTableEntry* RoomDefinitionFunctions(size_t& count);
const FunctionTableEntry* TileFunctions(size_t& count);
const FunctionTableEntry* ScriptSoundFunctions(size_t& count);

}  // namespace vorlan::resfn
