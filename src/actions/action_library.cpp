/*
 * Turns function names into registry ids and calls the implementations behind them. Call copies
 * its arguments into a fixed array, asks Available whether the function can run and then goes
 * through the registry; Value wraps Call for callers that want just the result.
 */
#include "actions/action_library.h"

#include <string>

#include "code/code_state.h"
#include "code/function_registry.h"
#include "runtime/runner.h"

namespace vorlan {

// The map stores the view itself, so the text behind name has to outlive this object. A negative
// answer is stored like an id.
int32_t CActionLibrary::Id(std::string_view name) {
  auto it = ids_.find(name);
  if (it != ids_.end()) return it->second;
  const int32_t id = runner_.Code().Functions.Find(name);
  ids_.emplace(name, id);
  return id;
}

bool CActionLibrary::Available(std::initializer_list<std::string_view> names) {
  const FunctionRegistry& registry = runner_.Code().Functions;
  for (std::string_view name : names) {
    const int32_t id = Id(name);
    if (id < 0 || registry.At(id).Implementation == nullptr) {
      runner_.ShowRuntimeError("Function " + std::string(name) + " is not implemented yet.", false);
      return false;
    }
  }
  return true;
}

bool CActionLibrary::Call(CInstance& self, CInstance& other, std::string_view name,
                          std::initializer_list<RValue> args, RValue* result) {
  RValue slots[kMaxArguments];
  int32_t argc = 0;
  for (const RValue& v : args)
    if (argc < kMaxArguments) slots[argc++] = v;
  RValue local;
  RValue& out = result != nullptr ? *result : local;
  // Set before the availability check, so a refused call still leaves real 0.
  out.SetReal(0.0);
  if (!Available({name})) return false;
  runner_.Code().Functions.At(Id(name)).Implementation(self, other, argc, out, slots);
  return true;
}

RValue CActionLibrary::Value(CInstance& self, CInstance& other, std::string_view name,
                             std::initializer_list<RValue> args) {
  RValue result;
  Call(self, other, name, args, &result);
  return result;
}

}  // namespace vorlan
