#pragma once
// Maps: entries kept sorted by key, equal keys allowed (older first).
#include <cstdint>
#include <vector>

#include "code/value.h"

namespace vorlan {

class CDS_Map {
 public:
  int32_t Count() const { return static_cast<int32_t>(Keys.size()); }
  void Clear();
  // Inserts after the last entry whose key is less than or equal to key.
  void Add(const RValue& key, const RValue& value, double precision);
  // On the first entry with the key; nothing when there is none.
  void Replace(const RValue& key, const RValue& value, double precision);
  void Delete(const RValue& key, double precision);
  bool Exists(const RValue& key, double precision) const;
  // Real 0 when absent.
  RValue FindValue(const RValue& key, double precision) const;
  // The largest key below key, the smallest above it; real 0 when none.
  RValue FindPrevious(const RValue& key, double precision) const;
  RValue FindNext(const RValue& key, double precision) const;
  RValue FindFirst() const;
  RValue FindLast() const;

  // The first entry whose key compares greater than or equal to key.
  int32_t LowerBound(const RValue& key, double precision) const;
  // The first entry whose key compares greater than key.
  int32_t UpperBound(const RValue& key, double precision) const;
  // The first entry with the key, or -1.
  int32_t FindEntry(const RValue& key, double precision) const;

  std::vector<RValue> Keys;
  std::vector<RValue> Values;
};

}  // namespace vorlan
