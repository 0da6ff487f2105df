// script_* built-in functions.
#include <algorithm>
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

void F_script_execute(CInstance& self, CInstance& other, int32_t argc, RValue& r, Args a) {
  if (argc < 1) return Error(self, "Trying to execute non-existing script.");
  const int64_t index = Int64(a[0]);
  CodeState& code = self.runner().Code();
  if (index < 0 || index > INT32_MAX || !code.Scripts.ScriptExists(static_cast<int32_t>(index)))
    return Error(self, "Trying to execute non-existing script.");
  RValue args[kMaxArguments];
  const int32_t count = std::min(argc - 1, kMaxArguments - 1);
  for (int32_t k = 0; k < count; ++k) args[k] = a[k + 1];
  if (!code.CallScript(static_cast<int32_t>(index), self, other, args, count, r) && code.ErrorRecorded()) {
    self.runner().ShowRuntimeError(code.LastErrorText(), false);
    code.ClearError();
  }
}

const FunctionTableEntry kTable[] = {
    {"script_name", F_script_name, 1},
    {"script_exists", F_script_exists, 1},
    {"script_get_name", F_script_name, 1},
    {"script_get_text", F_script_get_text, 1},
    {"script_execute", F_script_execute, -1},
};

}  // namespace

const FunctionTableEntry* ScriptSoundFunctions(size_t& count) {
  count = std::size(kTable);
  return kTable;
}

}  // namespace vorlan::resfn
