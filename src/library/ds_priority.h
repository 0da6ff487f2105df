#pragma once
// Priority queues: value and priority pairs in no particular order.
#include <cstdint>
#include <vector>

#include "code/value.h"

namespace vorlan {

class CDS_Priority {
 public:
  int32_t Count() const { return static_cast<int32_t>(Values.size()); }
  void Clear();
  void Add(const RValue& value, const RValue& priority);
  // On the first pair (in storage order) whose value equals value.
  void ChangePriority(const RValue& value, const RValue& priority, double precision);
  // Real 0 when there is no such pair.
  RValue FindPriority(const RValue& value, double precision) const;
  // The last pair takes the removed one's place.
  void DeleteValue(const RValue& value, double precision);
  // The value of the smallest (largest) priority, the first stored among
  // equals; real 0 when empty. The Delete forms also remove that pair.
  RValue FindMin(double precision) const;
  RValue FindMax(double precision) const;
  RValue DeleteMin(double precision);
  RValue DeleteMax(double precision);

  std::vector<RValue> Values;
  std::vector<RValue> Priorities;

 private:
  int32_t FindValueIndex(const RValue& value, double precision) const;
  // sign -1 for the minimum, 1 for the maximum; -1 when empty.
  int32_t Extreme(int sign, double precision) const;
  void RemoveAt(int32_t i);
};

}  // namespace vorlan
