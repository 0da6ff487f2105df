#include "code/function_registry.h"

namespace vorlan {

int32_t FunctionRegistry::RegisterFunction(std::string_view name, BuiltinFunction implementation,
                                           int32_t argCount) {
  int32_t id = Count();
  entries_.push_back({std::string(name), implementation, argCount});
  first_.try_emplace(std::string(name), id);
  return id;
}

void FunctionRegistry::RegisterTable(const FunctionTableEntry* entries, size_t count) {
  for (size_t i = 0; i < count; ++i)
    RegisterFunction(entries[i].name, entries[i].implementation, entries[i].argCount);
}

int32_t FunctionRegistry::Find(std::string_view name) const {
  auto it = first_.find(name);
  return it == first_.end() ? -1 : it->second;
}

}  // namespace vorlan
