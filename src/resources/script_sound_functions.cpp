// script_* built-in functions that read the script table; running a script
// by index belongs to the language's own functions.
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
  // The range is tested on the 64-bit number before it is narrowed: 4294967296 cut to 32 bits
  // would be 0 and would ask about script 0 instead.
  r.SetReal(index >= 0 && index <= INT32_MAX && Scripts(self).ScriptExists(static_cast<int32_t>(index)) ? 1 : 0);
}

void F_script_name(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  const int64_t index = Int64(a[0]);
  const bool inside = index >= 0 && index <= INT32_MAX;
  // A number outside the 32-bit range gets its answer here; for one inside, ScriptName decides the
  // text.
  r.SetString(inside ? Scripts(self).ScriptName(static_cast<int32_t>(index)) : std::string("<undefined>"));
}

void F_script_get_text(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  const int64_t index = Int64(a[0]);
  const CScript* script =
      index >= 0 && index <= INT32_MAX ? Scripts(self).ScriptAt(static_cast<int32_t>(index)) : nullptr;
  // An index without a script gives an empty text, so a caller cannot tell it from a script whose
  // source is empty.
  r.SetString(script != nullptr ? script->Source : std::string());
}

const FunctionTableEntry kTable[] = {
    {"script_name", F_script_name, 1},
    {"script_exists", F_script_exists, 1},
    {"script_get_name", F_script_name, 1},
    {"script_get_text", F_script_get_text, 1},
};

}  // namespace

const FunctionTableEntry* ScriptSoundFunctions(size_t& count) {
  count = std::size(kTable);
  return kTable;
}

}  // namespace vorlan::resfn
