/*
 * Keeps value and priority pairs in two parallel vectors, where the same index in Values and
 * Priorities makes one pair. Adding appends to both, and lookups and extremes are linear scans
 * that yield an index, or -1 for no pair. The public methods turn that index into a value, a
 * changed priority or a removal.
 */
#include "library/ds_priority.h"

#include <utility>

#include "library/ds_value.h"

namespace vorlan {

void CDS_Priority::Clear() {
  Values.clear();
  Priorities.clear();
}

void CDS_Priority::Add(const RValue& value, const RValue& priority) {
  Values.push_back(value);
  Priorities.push_back(priority);
}

int32_t CDS_Priority::FindValueIndex(const RValue& value, double precision) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (CompareValues(Values[i], value, precision) == 0) return i;
  return -1;
}

void CDS_Priority::ChangePriority(const RValue& value, const RValue& priority, double precision) {
  int32_t i = FindValueIndex(value, precision);
  if (i >= 0) Priorities[i] = priority;
}

RValue CDS_Priority::FindPriority(const RValue& value, double precision) const {
  int32_t i = FindValueIndex(value, precision);
  return i < 0 ? RValue() : Priorities[i];
}

// Fills the hole with the last pair, so removal moves one pair at most but changes storage order,
// which decides later ties. i must be a valid index.
void CDS_Priority::RemoveAt(int32_t i) {
  int32_t last = Count() - 1;
  if (i != last) {
    Values[i] = std::move(Values[last]);
    Priorities[i] = std::move(Priorities[last]);
  }
  Values.pop_back();
  Priorities.pop_back();
}

void CDS_Priority::DeleteValue(const RValue& value, double precision) {
  int32_t i = FindValueIndex(value, precision);
  if (i >= 0) RemoveAt(i);
}

// Ties keep the earlier index. With precision 1 and priorities 5, 4.5, 3, the minimum scan treats
// 4.5 as equal to 5, then picks index 2.
int32_t CDS_Priority::Extreme(int sign, double precision) const {
  if (Values.empty()) return -1;
  int32_t best = 0;
  for (int32_t i = 1; i < Count(); ++i)
    if (CompareValues(Priorities[i], Priorities[best], precision) == sign) best = i;
  return best;
}

RValue CDS_Priority::FindMin(double precision) const {
  int32_t i = Extreme(-1, precision);
  return i < 0 ? RValue() : Values[i];
}

RValue CDS_Priority::FindMax(double precision) const {
  int32_t i = Extreme(1, precision);
  return i < 0 ? RValue() : Values[i];
}

RValue CDS_Priority::DeleteMin(double precision) {
  int32_t i = Extreme(-1, precision);
  if (i < 0) return RValue();
  // Copied out first, because RemoveAt overwrites or drops this slot.
  RValue value = Values[i];
  RemoveAt(i);
  return value;
}

RValue CDS_Priority::DeleteMax(double precision) {
  int32_t i = Extreme(1, precision);
  if (i < 0) return RValue();
  RValue value = Values[i];
  RemoveAt(i);
  return value;
}

}  // namespace vorlan
