#pragma once
// Lists of values: positional access, search, sort and shuffle.
#include <cstdint>
#include <functional>
#include <vector>

#include "code/value.h"

namespace vorlan {

// Draws a whole number from 0 to n - 1 (n >= 1) from the game's generator.
using RandomBelowFn = std::function<int32_t(int32_t n)>;

class CDS_List {
 public:
  int32_t Count() const { return static_cast<int32_t>(Items.size()); }
  void Clear() { Items.clear(); }
  void Add(const RValue& value) { Items.push_back(value); }
  // Out-of-range positions do nothing (insert accepts pos == Count()).
  void Insert(int32_t pos, const RValue& value);
  void Replace(int32_t pos, const RValue& value);
  void Delete(int32_t pos);
  // The first position whose value compares equal, or -1.
  int32_t FindIndex(const RValue& value, double precision) const;
  // Real 0 out of range.
  RValue FindValue(int32_t pos) const;
  // Insertion sort: ascending keeps equal values in their order, descending
  // leaves them reversed.
  void Sort(bool ascending, double precision);
  // 8 × Count swaps of two drawn positions.
  void Shuffle(const RandomBelowFn& randomBelow);

  std::vector<RValue> Items;
};

}  // namespace vorlan
