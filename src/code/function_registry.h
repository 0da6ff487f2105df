#pragma once
// The table of built-in functions: name, implementation, argument count.
// Modules fill it at start-up; the compiler resolves names to ids (the
// entry's index) and checks argument counts; the interpreter calls.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "code/value.h"

namespace vorlan {

class CInstance;

inline constexpr int32_t kMaxArguments = 16;
inline constexpr int32_t kVariableArgCount = -1;

// An implementation gets the running instance, the other instance, the
// number of arguments given, a result slot preset to real 0 and 16 argument
// slots (those past argc hold real 0). It reports its own problems through
// the runner's ShowRuntimeError and always returns normally.
using BuiltinFunction = void (*)(CInstance& self, CInstance& other, int32_t argc, RValue& result,
                                 const RValue* args);

struct RBuiltinFunction {
  std::string Name;
  // Null for a function whose module is not built yet: calling it reports
  // that it is not implemented.
  BuiltinFunction Implementation = nullptr;
  int32_t ArgCount = 0;
};

struct FunctionTableEntry {
  const char* name;
  BuiltinFunction implementation;
  int32_t argCount;
};

class FunctionRegistry {
 public:
  // Appends an entry; returns its id.
  int32_t RegisterFunction(std::string_view name, BuiltinFunction implementation,
                           int32_t argCount);
  // Registers a module's table in order.
  void RegisterTable(const FunctionTableEntry* entries, size_t count);
  // Registers every built-in function of the game language in its fixed
  // order, none of them bound to an implementation yet.
  void RegisterStandardFunctions();
  // Gives registered entries their implementations, by name. Returns the
  // entries that do not match (unknown name, or another argument count), so
  // a module's table that has drifted from the fixed list is caught by tests.
  std::vector<std::string> Bind(const FunctionTableEntry* entries, size_t count);
  // The first entry with exactly that name, or -1.
  int32_t Find(std::string_view name) const;
  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  const RBuiltinFunction& At(int32_t id) const { return entries_[id]; }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::vector<RBuiltinFunction> entries_;
  std::unordered_map<std::string, int32_t, Hash, std::equal_to<>> first_;
};

}  // namespace vorlan
