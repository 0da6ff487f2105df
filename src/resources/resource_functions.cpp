/*
 * Joins the function tables of all resource kinds into one list, built on the first request, and
 * compiles actions added at run time, showing a compile error under the event that owns the
 * action.
 */
#include "resources/resource_functions.h"

#include <vector>

#include "code/code_state.h"
#include "resources/action_compile.h"
#include "resources/resource_function_support.h"
#include "runtime/event_system.h"

namespace vorlan {

namespace resfn {

void CompileAddedAction(CInstance& self, CAction& action, int32_t kind, int32_t owner, int32_t number,
                        int32_t action_index) {
  Runner& runner = self.runner();
  std::string error;
  if (CompileAction(action, runner.Code(), error)) return;
  REventContext& context = runner.Events().Context();
  // A copy is needed because context refers to the live event context, which the next statement
  // overwrites.
  const REventContext saved = context;
  context = REventContext{kind, number, owner, action_index};
  runner.ShowRuntimeError(error, true);
  runner.Code().ClearError();
  context = saved;
}

void AppendTable(std::vector<FunctionTableEntry>& all, const FunctionTableEntry* entries, size_t count) {
  all.insert(all.end(), entries, entries + count);
}

}  // namespace resfn

const FunctionTableEntry* ResourceFunctionTable(size_t& count) {
  // Built once and const afterwards, so the returned pointer stays valid for later callers.
  static const std::vector<FunctionTableEntry> kAll = [] {
    using namespace resfn;
    std::vector<FunctionTableEntry> all;
    // Each function reports its own length through n, and the entries keep this order.
    for (auto table : {SpriteFunctions, BackgroundFunctions, PathFunctions, FontFunctions, TimeLineFunctions,
                       ObjectFunctions, RoomDefinitionFunctions, TileFunctions, ScriptSoundFunctions}) {
      size_t n = 0;
      const FunctionTableEntry* entries = table(n);
      AppendTable(all, entries, n);
    }
    return all;
  }();
  count = kAll.size();
  return kAll.data();
}

}  // namespace vorlan
