// script_* built-in functions that read the script table (running a script
// by index belongs to the language's own functions), and the sound functions
// that need nothing but the sound table.
#include <cstdint>

#include "code/code_state.h"
#include "code/scripts.h"
#include "resources/resource_function_support.h"

namespace vorlan::resfn {

namespace {

using Args = const RValue*;

ScriptTable& Scripts(CInstance& self) { return self.runner().Code().Scripts; }

void F_script_exists(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  const int64_t index = Int64(a[0]);
  r.SetReal(index >= 0 && index <= INT32_MAX && Scripts(self).ScriptExists(static_cast<int32_t>(index)) ? 1 : 0);
}

void F_script_name(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  const int64_t index = Int64(a[0]);
  const bool inside = index >= 0 && index <= INT32_MAX;
  r.SetString(inside ? Scripts(self).ScriptName(static_cast<int32_t>(index)) : std::string("<undefined>"));
}

void F_script_get_text(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  const int64_t index = Int64(a[0]);
  const CScript* script =
      index >= 0 && index <= INT32_MAX ? Scripts(self).ScriptAt(static_cast<int32_t>(index)) : nullptr;
  r.SetString(script != nullptr ? script->Source : std::string());
}

void F_sound_exists(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  if (GameData* g = Game(self)) ExistsResult(g->Sounds, a[0], r);
}
void F_sound_name(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  if (GameData* g = Game(self))
    NameResult(g->Sounds, a[0], r);
  else
    r.SetString("<undefined>");
}
void F_sound_delete(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  GameData* game = Game(self);
  if (game == nullptr || !game->Sounds.Delete(Int64(a[0]))) return Error(self, "Trying to delete non-existing sound.");
  r.SetReal(1);
}

const FunctionTableEntry kTable[] = {
    {"script_name", F_script_name, 1},
    {"script_exists", F_script_exists, 1},
    {"script_get_name", F_script_name, 1},
    {"script_get_text", F_script_get_text, 1},
    {"sound_name", F_sound_name, 1},
    {"sound_exists", F_sound_exists, 1},
    {"sound_get_name", F_sound_name, 1},
    {"sound_delete", F_sound_delete, 1},
};

}  // namespace

const FunctionTableEntry* ScriptSoundFunctions(size_t& count) {
  count = std::size(kTable);
  return kTable;
}

}  // namespace vorlan::resfn
