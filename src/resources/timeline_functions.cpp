// timeline_* built-in functions. Moments may be cleared, and time lines
// deleted, by their own actions: their action lists are retired first, so
// the lists that run them stop and the actions outlive them.
#include "resources/resource_function_support.h"
#include "runtime/event_system.h"

namespace vorlan::resfn {

namespace {

using Args = const RValue*;

// Event-context kind of time-line moments.
constexpr int32_t kMomentKind = 100000;

// Null both without a game and for an unknown index, so a non-null result lets callers use
// Game(self) unchecked.
CTimeLine* TimeLine(CInstance& self, const RValue& index) {
  GameData* game = Game(self);
  return game != nullptr ? game->TimeLines.Get(Int64(index)) : nullptr;
}

void F_timeline_exists(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  if (GameData* g = Game(self)) ExistsResult(g->TimeLines, a[0], r);
}
void F_timeline_name(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  if (GameData* g = Game(self))
    NameResult(g->TimeLines, a[0], r);
  else
    r.SetString("<undefined>");
}

void F_timeline_add(CInstance& self, CInstance&, int32_t, RValue& r, Args) {
  if (GameData* g = Game(self)) r.SetReal(g->TimeLines.Add());
}

void F_timeline_delete(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  CTimeLine* line = TimeLine(self, a[0]);
  if (line == nullptr) return Error(self, "Trying to delete non-existing timeline.");
  // Must come before the deletion: running lists keep a pointer to their event, and the action
  // making this call may belong to this very time line.
  self.runner().Events().Actions().Retire(*line);
  Game(self)->TimeLines.Delete(Int64(a[0]));
  r.SetReal(1);
}

void F_timeline_clear(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  CTimeLine* line = TimeLine(self, a[0]);
  // An unknown time line is passed over quietly here and in the moment functions; only
  // timeline_delete reports it.
  if (line == nullptr) return;
  self.runner().Events().Actions().Retire(*line);
  line->ClearMoments();
}

void F_timeline_moment_add(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  CTimeLine* line = TimeLine(self, a[0]);
  if (line == nullptr) return;
  const int32_t time = Int(a[1]);
  // An existing moment at this time is reused, so the new code is appended after the actions it
  // already has.
  const int32_t m = line->AddMoment(time);
  CEvent& moment = *line->Moments[size_t(m)];
  CAction& action = AddCodeAction(moment, a[2].StdString());
  // The new action is the last one, hence ActionCount() - 1. Time line, time and position together
  // tell the compiler step which action this is.
  CompileAddedAction(self, action, kMomentKind, Int(a[0]), time, moment.ActionCount() - 1);
}

void F_timeline_moment_clear(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  CTimeLine* line = TimeLine(self, a[0]);
  if (line == nullptr) return;
  const int32_t m = line->FindMoment(Int(a[1]));
  if (m < 0) return;
  // Retiring needs the event itself, so the index is looked up first; the entry is removed only
  // after its actions have been handed over.
  self.runner().Events().Actions().Retire(*line->Moments[size_t(m)]);
  line->ClearMoment(Int(a[1]));
}

// timeline_name and timeline_get_name are two names for one function. The last number is the
// argument count, which must cover every a[k] the function reads.
const FunctionTableEntry kTable[] = {
    {"timeline_name", F_timeline_name, 1},
    {"timeline_exists", F_timeline_exists, 1},
    {"timeline_get_name", F_timeline_name, 1},
    {"timeline_add", F_timeline_add, 0},
    {"timeline_delete", F_timeline_delete, 1},
    {"timeline_clear", F_timeline_clear, 1},
    {"timeline_moment_clear", F_timeline_moment_clear, 2},
    {"timeline_moment_add", F_timeline_moment_add, 3},
};

}  // namespace

const FunctionTableEntry* TimeLineFunctions(size_t& count) {
  count = std::size(kTable);
  return kTable;
}

}  // namespace vorlan::resfn
