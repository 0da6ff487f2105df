#pragma once
// Helpers shared by the action functions: argument conversion, the
// relative flag and what actions do after a dialog.
#include <cstddef>
#include <cstdint>
#include <string>

#include "actions/action_library.h"
#include "base/numbers.h"
#include "code/function_registry.h"
#include "code/value.h"
#include "resources/action.h"
#include "runtime/action_runner.h"
#include "runtime/event_system.h"
#include "runtime/instance.h"
#include "runtime/runner.h"

namespace vorlan::actions {

// Shorthand for the signature of a built-in function.
#define VORLAN_ACTION(name) \
  void name(CInstance& self, CInstance& other, int32_t argc, RValue& result, const RValue* args)

inline int32_t Int(const RValue& v) { return RoundToInt(v.Real()); }
// An integer as an argument of another function.
inline RValue Num(int64_t v) { return RValue(static_cast<double>(v)); }
inline bool Flag(const RValue& v) { return v.Real() >= 0.5; }
// Actions give true as 1 and false as 0.
inline void Answer(RValue& result, bool truth) { result.SetReal(truth ? 1.0 : 0.0); }

inline CActionLibrary& Library(CInstance& self) { return self.runner().ActionLibrary(); }
inline bool Relative(CInstance& self) { return self.runner().Events().Actions().ArgumentRelative(); }
// A value, added to `current` when the action is relative.
inline double Rel(CInstance& self, double current, const RValue& v) {
  return Relative(self) ? current + v.Real() : v.Real();
}
// A position, taken from self's position when the action is relative.
inline double RelX(CInstance& self, const RValue& v) { return Rel(self, self.x, v); }
inline double RelY(CInstance& self, const RValue& v) { return Rel(self, self.y, v); }

inline void Report(CInstance& self, const std::string& message) { self.runner().ShowRuntimeError(message, false); }

// After a dialog or splash window the keys and buttons it saw must not
// reach the game.
inline void ClearInput(CInstance& self) {
  if (self.runner().Hooks().ClearInput) self.runner().Hooks().ClearInput();
}

// Comparison operations of the question actions: 0 equal, 1 smaller,
// 2 larger; anything else is false.
inline bool Compare(double value, double with, int32_t operation) {
  switch (operation) {
    case 0: return value == with;
    case 1: return value < with;
    case 2: return value > with;
    default: return false;
  }
}

// Opens a web page in the browser, unless the game runs in secure mode.
void OpenWebPage(CInstance& self, const std::string& url);

// The parts of the table, one per topic.
const FunctionTableEntry* MoveActionEntries(size_t& count);
const FunctionTableEntry* ObjectActionEntries(size_t& count);
const FunctionTableEntry* GameActionEntries(size_t& count);
const FunctionTableEntry* ControlActionEntries(size_t& count);
const FunctionTableEntry* ScoreActionEntries(size_t& count);
const FunctionTableEntry* ParticleActionEntries(size_t& count);
const FunctionTableEntry* DrawActionEntries(size_t& count);

}  // namespace vorlan::actions
