#include "code/constants.h"

namespace vorlan {

void ConstantTable::AddConstant(std::string_view name, const RValue& value) {
  names_.emplace_back(name);
  values_.push_back(value);
  newest_[names_.back()] = names_.size() - 1;
}

bool ConstantTable::Find(std::string_view name, RValue& value) const {
  auto it = newest_.find(name);
  if (it == newest_.end()) return false;
  value = values_[it->second];
  return true;
}

}  // namespace vorlan
