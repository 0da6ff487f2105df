#pragma once
// Named values: the built-in constants, then those of extension packages,
// then the game's. A later constant hides an earlier one of the same name.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "code/value.h"

namespace vorlan {

class ConstantTable {
 public:
  void AddConstant(std::string_view name, const RValue& value);
  // The newest constant with that name.
  bool Find(std::string_view name, RValue& value) const;
  size_t Count() const { return names_.size(); }
  const std::string& NameAt(size_t i) const { return names_[i]; }
  const RValue& ValueAt(size_t i) const { return values_[i]; }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::vector<std::string> names_;
  std::vector<RValue> values_;
  std::unordered_map<std::string, size_t, Hash, std::equal_to<>> newest_;
};

// Adds the language's built-in constants (self, c_red, vk_left, ...), in
// their fixed order.
void AddBuiltinConstants(ConstantTable& table);
size_t BuiltinConstantCount();

}  // namespace vorlan
