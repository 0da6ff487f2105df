/*
 * Edits, searches and reorders a vector of values by position. Positions are checked before use,
 * while searching and sorting rely on CompareValues with the caller's precision.
 */
#include "library/ds_list.h"

#include <utility>

#include "library/ds_value.h"

namespace vorlan {

void CDS_List::Insert(int32_t pos, const RValue& value) {
  // A position equal to Count() passes and appends.
  if (pos < 0 || pos > Count()) return;
  Items.insert(Items.begin() + pos, value);
}

void CDS_List::Replace(int32_t pos, const RValue& value) {
  if (pos < 0 || pos >= Count()) return;
  Items[pos] = value;
}

void CDS_List::Delete(int32_t pos) {
  if (pos < 0 || pos >= Count()) return;
  Items.erase(Items.begin() + pos);
}

int32_t CDS_List::FindIndex(const RValue& value, double precision) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (CompareValues(Items[i], value, precision) == 0) return i;
  return -1;
}

RValue CDS_List::FindValue(int32_t pos) const {
  if (pos < 0 || pos >= Count()) return RValue();
  return Items[pos];
}

void CDS_List::Sort(bool ascending, double precision) {
  // The tolerance makes equality non-transitive, so only this exact
  // procedure gives the order games expect; a general sort would differ.
  for (int32_t i = 1; i < Count(); ++i) {
    // Lifting the value out leaves a gap that larger neighbours, or smaller ones when descending,
    // shift into.
    RValue moving = std::move(Items[i]);
    int32_t j = i;
    while (j > 0) {
      int c = CompareValues(Items[j - 1], moving, precision);
      // Descending also steps past equal values, which reverses them. Descending 1, 3, 2 becomes
      // 3, 1, 2 and then 3, 2, 1.
      if (ascending ? c <= 0 : c > 0) break;
      Items[j] = std::move(Items[j - 1]);
      --j;
    }
    Items[j] = std::move(moving);
  }
}

void CDS_List::Shuffle(const RandomBelowFn& randomBelow) {
  int32_t size = Count();
  // Zero for an empty list, so randomBelow always gets at least 1.
  int64_t swaps = int64_t{8} * size;
  for (int64_t k = 0; k < swaps; ++k) {
    int32_t i = randomBelow(size);
    int32_t j = randomBelow(size);
    std::swap(Items[i], Items[j]);
  }
}

}  // namespace vorlan
