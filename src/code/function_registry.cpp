/*
 * Keeps the built-in functions in a vector whose index is the function id, with a hash map from
 * name to id for lookup. RegisterStandardFunctions lays down the fixed list without
 * implementations; Bind then fills them in by name, so it has to run after registration. Ids stay
 * valid because entries are only appended.
 */
#include "code/function_registry.h"

#include "code/function_list.h"

namespace vorlan {

int32_t FunctionRegistry::RegisterFunction(std::string_view name, BuiltinFunction implementation,
                                           int32_t argCount) {
  int32_t id = Count();
  entries_.push_back({std::string(name), implementation, argCount});
  // A repeated name gets its own entry, but try_emplace keeps the earlier id, so Find and Bind
  // reach only the first.
  first_.try_emplace(std::string(name), id);
  return id;
}

void FunctionRegistry::RegisterTable(const FunctionTableEntry* entries, size_t count) {
  for (size_t i = 0; i < count; ++i)
    RegisterFunction(entries[i].name, entries[i].implementation, entries[i].argCount);
}

void FunctionRegistry::RegisterStandardFunctions() {
  entries_.reserve(entries_.size() + kBuiltinFunctionCount);
  for (size_t i = 0; i < kBuiltinFunctionCount; ++i)
    RegisterFunction(kBuiltinFunctionNames[i].name, nullptr, kBuiltinFunctionNames[i].argCount);
}

std::vector<std::string> FunctionRegistry::Bind(const FunctionTableEntry* entries, size_t count) {
  std::vector<std::string> mismatched;
  for (size_t i = 0; i < count; ++i) {
    int32_t id = Find(entries[i].name);
    if (id < 0 || entries_[id].ArgCount != entries[i].argCount) {
      mismatched.push_back(entries[i].name);
      continue;
    }
    entries_[id].Implementation = entries[i].implementation;
  }
  return mismatched;
}

int32_t FunctionRegistry::Find(std::string_view name) const {
  auto it = first_.find(name);
  return it == first_.end() ? -1 : it->second;
}

}  // namespace vorlan
