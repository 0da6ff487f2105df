/*
 * Looks up and edits entries held in two parallel vectors, where Keys[i] belongs to Values[i].
 * Every keyed call goes through LowerBound or UpperBound, which depend on the sorted order that
 * Add maintains.
 */
#include "library/ds_map.h"

#include "library/ds_value.h"

namespace vorlan {

namespace {
// Below this many entries a range is searched linearly.
constexpr int32_t kLinearRange = 8;
}  // namespace

void CDS_Map::Clear() {
  Keys.clear();
  Values.clear();
}

// Halves the range while it holds 8 or more entries, then steps through the rest. Keys before lo
// are less than key and those from hi on are not. The result is Count() when every key is less.
int32_t CDS_Map::LowerBound(const RValue& key, double precision) const {
  int32_t lo = 0, hi = Count();
  while (hi - lo >= kLinearRange) {
    int32_t mid = lo + (hi - lo) / 2;
    if (CompareValues(Keys[mid], key, precision) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  while (lo < hi && CompareValues(Keys[lo], key, precision) < 0) ++lo;
  return lo;
}

int32_t CDS_Map::UpperBound(const RValue& key, double precision) const {
  int32_t lo = 0, hi = Count();
  while (hi - lo >= kLinearRange) {
    int32_t mid = lo + (hi - lo) / 2;
    // Equal keys send the search right, past the last of them. For keys 1, 2, 2, 3 and key 2,
    // LowerBound gives 1 and this gives 3.
    if (CompareValues(Keys[mid], key, precision) <= 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  while (lo < hi && CompareValues(Keys[lo], key, precision) <= 0) ++lo;
  return lo;
}

int32_t CDS_Map::FindEntry(const RValue& key, double precision) const {
  int32_t i = LowerBound(key, precision);
  // LowerBound only promises a key that isn't less, so equality still has to be checked.
  if (i < Count() && CompareValues(Keys[i], key, precision) == 0) return i;
  return -1;
}

void CDS_Map::Add(const RValue& key, const RValue& value, double precision) {
  int32_t at = UpperBound(key, precision);
  // Both inserts use the same index, or keys and values would no longer pair up.
  Keys.insert(Keys.begin() + at, key);
  Values.insert(Values.begin() + at, value);
}

void CDS_Map::Replace(const RValue& key, const RValue& value, double precision) {
  int32_t i = FindEntry(key, precision);
  if (i >= 0) Values[i] = value;
}

void CDS_Map::Delete(const RValue& key, double precision) {
  int32_t i = FindEntry(key, precision);
  if (i < 0) return;
  Keys.erase(Keys.begin() + i);
  Values.erase(Values.begin() + i);
}

bool CDS_Map::Exists(const RValue& key, double precision) const {
  return FindEntry(key, precision) >= 0;
}

RValue CDS_Map::FindValue(const RValue& key, double precision) const {
  int32_t i = FindEntry(key, precision);
  // A stored real 0 looks the same as a missing key; Exists tells them apart.
  return i < 0 ? RValue() : Values[i];
}

// The key itself needn't be present. With keys 1, 2, 2, 3, key 2 yields 1 here and 3 from
// FindNext, as duplicates are skipped.
RValue CDS_Map::FindPrevious(const RValue& key, double precision) const {
  int32_t i = LowerBound(key, precision) - 1;
  return i < 0 ? RValue() : Keys[i];
}

RValue CDS_Map::FindNext(const RValue& key, double precision) const {
  int32_t i = UpperBound(key, precision);
  return i < Count() ? Keys[i] : RValue();
}

RValue CDS_Map::FindFirst() const { return Keys.empty() ? RValue() : Keys.front(); }

RValue CDS_Map::FindLast() const { return Keys.empty() ? RValue() : Keys.back(); }

}  // namespace vorlan
