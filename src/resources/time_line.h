#pragma once
// Time lines: moments (a step number with an action list) in ascending
// order of step, at most one per step.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gamedata/resource_table.h"
#include "gamedata/stream.h"
#include "resources/action.h"

namespace vorlan {

inline constexpr int32_t kTimeLineRecordVersion = 500;

class CTimeLine {
 public:
  // Parallel lists, sorted by time. Moments are held by pointer so that an
  // insertion does not move a moment whose actions are running.
  std::vector<std::unique_ptr<CEvent>> Moments;
  std::vector<int32_t> Times;
  int32_t MomentCount() const { return static_cast<int32_t>(Times.size()); }

  void ClearMoments();
  // The moment with exactly that time, or -1.
  int32_t FindMoment(int32_t time) const;
  // -1 without moments; MomentCount when every time is below t; else the
  // first moment whose time is at least t.
  int32_t FirstMomentFrom(int32_t t) const;
  // -1 without moments or when the first time exceeds t; else the last
  // moment whose time is at most t.
  int32_t LastMomentUpTo(int32_t t) const;
  // Inserts an empty moment at its sorted place unless one has that time;
  // returns the moment's index either way.
  int32_t AddMoment(int32_t time);
  // Removes the moment with exactly that time, if any.
  void ClearMoment(int32_t time);
};

using TimeLineTable = ResourceTable<CTimeLine>;

// The time-line record. False for a version other than 500, a moment count
// larger than the data could hold, times that are not strictly ascending
// (the lookups rely on the order) or an event that fails.
bool ReadTimeLine(CStream& s, CTimeLine& time_line);
void WriteTimeLine(CStream& s, const CTimeLine& time_line);

}  // namespace vorlan
