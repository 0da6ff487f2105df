#pragma once
// The table of built-in variables: names that code reads and writes like
// variables while their values live in the runner. The id of an entry is its
// position; ids stay fixed for the life of the runner.
//
// An entry without a getter keeps its value in plain storage (the table for
// global variables, the instance for instance variables) until the module
// that owns the state installs accessors with SetAccessors.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "code/value.h"

namespace vorlan {

class CInstance;

inline constexpr int32_t kMaxBuiltinVariables = 500;

// Fills value and returns true; index is the reference's array index.
using BuiltinGetter = bool (*)(CInstance& instance, int32_t index, RValue& value);
// Stores the field of value that matches the variable's kind.
using BuiltinSetter = bool (*)(CInstance& instance, int32_t index, const RValue& value);

struct RBuiltinVariable {
  std::string Name;
  BuiltinGetter Getter = nullptr;
  BuiltinSetter Setter = nullptr;
  bool Writable = false;
  // Plain storage layout, used while Getter is null.
  bool PerInstance = false;
  bool IsString = false;
  int32_t ArraySize = 0;  // 0 for a plain variable; indices outside map to 0
  int32_t PlainSlot = -1;
};

class BuiltinVariableTable {
 public:
  // Appends an entry; returns its id, or -1 when the table is full (after
  // telling the player, as the original message box did).
  int32_t RegisterVariable(std::string_view name, BuiltinGetter getter, BuiltinSetter setter,
                           bool writable);
  // Appends an entry backed by plain storage.
  int32_t RegisterPlain(std::string_view name, bool perInstance, bool writable, bool isString,
                        int32_t arraySize, const RValue& initial);
  // Lets the module that owns a variable's state take it over.
  void SetAccessors(int32_t id, BuiltinGetter getter, BuiltinSetter setter);

  int32_t Find(std::string_view name) const;
  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  const RBuiltinVariable& At(int32_t id) const { return entries_[id]; }

  bool Read(CInstance& instance, int32_t id, int32_t index, RValue& value);
  // False for a read-only variable or when the setter refuses.
  bool Write(CInstance& instance, int32_t id, int32_t index, const RValue& value);

 private:
  RValue& Plain(CInstance& instance, const RBuiltinVariable& v, int32_t index);

  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::vector<RBuiltinVariable> entries_;
  std::unordered_map<std::string, int32_t, Hash, std::equal_to<>> first_;
  std::vector<RValue> globalPlain_;
  std::vector<RValue> instanceDefaults_;
};

// Registers the game's built-in variables in their fixed order.
void RegisterStandardVariables(BuiltinVariableTable& table);
// The getter argumentK starts with (K 0 to 15): while an entry still has
// it, the interpreter may read the slot directly.
BuiltinGetter StandardArgumentGetter(int32_t k);

// Ids of the variables the interpreter treats specially.
namespace builtin_id {
inline constexpr int32_t kArgument = 1;
inline constexpr int32_t kArgument0 = 2;
inline constexpr int32_t kArgument15 = 17;
}  // namespace builtin_id

}  // namespace vorlan
