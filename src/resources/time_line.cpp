/*
 * Keeps the two parallel lists of a time line in step and finds moments by binary search on the
 * times. Each change touches both lists at the same index, and reading rejects data that would
 * break the strict order the searches depend on. Writing produces the same layout that reading
 * expects: version, count, then a time and an event for each moment.
 */
#include "resources/time_line.h"

#include <algorithm>

namespace vorlan {

namespace {
// A time, then the smallest event record: version and action count.
constexpr size_t kMinMomentSize = 3 * 4;
}  // namespace

void CTimeLine::ClearMoments() {
  Moments.clear();
  Times.clear();
}

int32_t CTimeLine::FindMoment(int32_t time) const {
  auto it = std::lower_bound(Times.begin(), Times.end(), time);
  return it != Times.end() && *it == time ? static_cast<int32_t>(it - Times.begin()) : -1;
}

int32_t CTimeLine::FirstMomentFrom(int32_t t) const {
  if (Times.empty()) return -1;
  // With times 10, 20, 30, asking from 15 gives 1 and from 31 gives 3.
  return static_cast<int32_t>(std::lower_bound(Times.begin(), Times.end(), t) - Times.begin());
}

int32_t CTimeLine::LastMomentUpTo(int32_t t) const {
  if (Times.empty()) return -1;
  // With times 10, 20, 30, asking up to 25 gives 2 - 1 = 1, and up to 5 gives 0 - 1 = -1.
  return static_cast<int32_t>(std::upper_bound(Times.begin(), Times.end(), t) - Times.begin()) - 1;
}

int32_t CTimeLine::AddMoment(int32_t time) {
  auto it = std::lower_bound(Times.begin(), Times.end(), time);
  // Taken before the insertion, which invalidates the iterator.
  auto index = it - Times.begin();
  if (it != Times.end() && *it == time) return static_cast<int32_t>(index);
  Times.insert(it, time);
  Moments.insert(Moments.begin() + index, std::make_unique<CEvent>());
  return static_cast<int32_t>(index);
}

void CTimeLine::ClearMoment(int32_t time) {
  int32_t index = FindMoment(time);
  if (index < 0) return;
  Times.erase(Times.begin() + index);
  Moments.erase(Moments.begin() + index);
}

bool ReadTimeLine(CStream& s, CTimeLine& t) {
  t.ClearMoments();
  if (s.ReadInteger() != kTimeLineRecordVersion) return false;
  int32_t n = s.ReadInteger();
  // Tested before reserving, so a damaged count cannot demand huge memory: 100 bytes left allow at
  // most 8 moments.
  if (n < 0 || static_cast<size_t>(n) > s.Remaining() / kMinMomentSize) return false;
  t.Times.reserve(static_cast<size_t>(n));
  t.Moments.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    int32_t time = s.ReadInteger();
    if (!t.Times.empty() && time <= t.Times.back()) return false;
    t.Times.push_back(time);
    t.Moments.push_back(std::make_unique<CEvent>());
    if (!ReadEvent(s, *t.Moments.back())) return false;
  }
  return true;
}

void WriteTimeLine(CStream& s, const CTimeLine& t) {
  s.WriteInteger(kTimeLineRecordVersion);
  s.WriteInteger(t.MomentCount());
  for (int32_t i = 0; i < t.MomentCount(); ++i) {
    s.WriteInteger(t.Times[static_cast<size_t>(i)]);
    WriteEvent(s, *t.Moments[static_cast<size_t>(i)]);
  }
}

}  // namespace vorlan
