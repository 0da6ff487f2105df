/*
 * Binds the ds_* calls of the game language to the structure classes. Apart from creation and the
 * precision setting, each handler follows one path: the first argument is rounded to an index,
 * Find looks it up in the table for its kind and reports an error when nothing is there, and the
 * structure's own method does the work. Templates cover what the kinds have in common, and many
 * grid handlers take their operation or statistic as a template argument, so one body serves
 * several table rows. The tables, the comparison precision and the random generator are shared
 * through the runner.
 */
#include "library/ds_functions.h"

#include <cmath>
#include <string>

#include "base/numbers.h"
#include "library/data_structures.h"
#include "library/ds_text_form.h"
#include "runtime/instance.h"
#include "runtime/runner.h"

namespace vorlan {

namespace {

// The argument list every built-in receives.
#define DS_ARGS CInstance &self, CInstance &, int32_t, RValue &result, const RValue *args

CDataStructures& DS(CInstance& self) { return self.runner().DataStructures(); }
// Read anew by each handler that compares, so a change made by SetPrecision takes effect from the
// next call. SetPrecision stores the absolute value, so -0.01 is kept as 0.01.
double Precision(CInstance& self) { return DS(self).Precision; }
// Indexes, cell coordinates and sizes are rounded, not truncated: 1.9 names entry 2.
int32_t Int(const RValue& v) { return RoundToInt(v.Real()); }
// Callers do not rely on it to stop them: they return or set a result themselves.
void Fail(CInstance& self, const char* message) { self.runner().ShowRuntimeError(message, false); }
// Shuffles draw from the game's one generator.
RandomBelowFn GameRandom(CInstance& self) {
  // The lambda holds a reference to the runner's generator, so it is meant for immediate use by a
  // Shuffle call and must not outlive the runner.
  CRandomGenerator& random = self.runner().Random();
  return [&random](int32_t n) { return random.RandomBelow(n); };
}

// Declared without a general body, so a kind that lacks a specialisation below fails to build. T
// appears only in the return type, so callers must name it.
template <class T>
CDS_Table<T>& TableOf(CDataStructures& ds);
template <>
CDS_Table<CDS_Stack>& TableOf(CDataStructures& ds) { return ds.Stacks; }
template <>
CDS_Table<CDS_Queue>& TableOf(CDataStructures& ds) { return ds.Queues; }
template <>
CDS_Table<CDS_List>& TableOf(CDataStructures& ds) { return ds.Lists; }
template <>
CDS_Table<CDS_Map>& TableOf(CDataStructures& ds) { return ds.Maps; }
template <>
CDS_Table<CDS_Priority>& TableOf(CDataStructures& ds) { return ds.Priorities; }
template <>
CDS_Table<CDS_Grid>& TableOf(CDataStructures& ds) { return ds.Grids; }

// The structure an index argument names, or null after reporting.
template <class T>
T* Find(CInstance& self, const RValue& index) {
  // Get answers null for a negative index, one past the end and a destroyed slot alike, so all
  // three give the same error. Handlers then leave result as it was.
  T* structure = TableOf<T>(DS(self)).Get(Int(index));
  if (structure == nullptr) Fail(self, kNoSuchDataStructure);
  return structure;
}

// Overloads even out the classes' differing names, Count and Size, for the templates below. Grids
// have none, so Size and Empty cannot be made for them.
int32_t SizeOf(const CDS_Stack& s) { return s.Count(); }
int32_t SizeOf(const CDS_Queue& q) { return q.Size(); }
int32_t SizeOf(const CDS_List& l) { return l.Count(); }
int32_t SizeOf(const CDS_Map& m) { return m.Count(); }
int32_t SizeOf(const CDS_Priority& p) { return p.Count(); }

// Functions every kind has.

void SetPrecision(DS_ARGS) { DS(self).Precision = std::fabs(args[0].Real()); }

// The index may be one used before: with 0, 1 and 2 in use and 1 destroyed, the next structure
// gets 1.
template <class T>
void Create(DS_ARGS) {
  result = RValue(static_cast<double>(TableOf<T>(DS(self)).Create()));
}

template <class T>
void Destroy(DS_ARGS) {
  // Find is called for its error report; Destroy on the table alone would pass over a bad index
  // silently.
  if (Find<T>(self, args[0]) != nullptr) TableOf<T>(DS(self)).Destroy(Int(args[0]));
}

template <class T>
void Clear(DS_ARGS) {
  // Calls Clear without a fill value; grids go through GridClear instead.
  if (T* s = Find<T>(self, args[0])) s->Clear();
}

template <class T>
void Copy(DS_ARGS) {
  T* target = Find<T>(self, args[0]);
  // Returns before the source is looked up, so two bad indexes cause one error, not two.
  if (target == nullptr) return;
  const T* source = Find<T>(self, args[1]);
  // Copying a structure onto itself is left out, so the assignment below works on two separate
  // objects.
  if (source == nullptr || source == target) return;
  *target = *source;
}

template <class T>
void Size(DS_ARGS) {
  if (T* s = Find<T>(self, args[0])) result = RValue(static_cast<double>(SizeOf(*s)));
}

template <class T>
void Empty(DS_ARGS) {
  if (T* s = Find<T>(self, args[0])) result = RValue(SizeOf(*s) == 0 ? 1.0 : 0.0);
}

template <class T>
void Write(DS_ARGS) {
  T* s = Find<T>(self, args[0]);
  if (s == nullptr) return;
  std::string text;
  // On failure text is dropped, so a script gets "" and not a partial form.
  if (!WriteText(*s, text)) {
    Fail(self, kDataStructureTooLarge);
    result = RValue::String("");
    return;
  }
  result = RValue::String(text);
}

template <class T>
void Read(DS_ARGS) {
  T* s = Find<T>(self, args[0]);
  if (s == nullptr) return;
  // Only kMalformed raises the error; another outcome ends the call without a report.
  if (ReadText(args[1].StdString(), *s) == DsReadResult::kMalformed)
    Fail(self, kInvalidDataStructureText);
}

// Stack.

void StackPush(DS_ARGS) {
  if (auto* s = Find<CDS_Stack>(self, args[0])) s->Push(args[1]);
}
void StackPop(DS_ARGS) {
  if (auto* s = Find<CDS_Stack>(self, args[0])) result = s->Pop();
}
void StackTop(DS_ARGS) {
  if (auto* s = Find<CDS_Stack>(self, args[0])) result = s->Top();
}

// Queue.

void QueueEnqueue(DS_ARGS) {
  if (auto* q = Find<CDS_Queue>(self, args[0])) q->Enqueue(args[1]);
}
void QueueDequeue(DS_ARGS) {
  if (auto* q = Find<CDS_Queue>(self, args[0])) result = q->Dequeue();
}
void QueueHead(DS_ARGS) {
  if (auto* q = Find<CDS_Queue>(self, args[0])) result = q->HeadValue();
}
void QueueTail(DS_ARGS) {
  if (auto* q = Find<CDS_Queue>(self, args[0])) result = q->TailValue();
}

// List.

void ListAdd(DS_ARGS) {
  if (auto* l = Find<CDS_List>(self, args[0])) l->Add(args[1]);
}
void ListInsert(DS_ARGS) {
  if (auto* l = Find<CDS_List>(self, args[0])) l->Insert(Int(args[1]), args[2]);
}
void ListReplace(DS_ARGS) {
  if (auto* l = Find<CDS_List>(self, args[0])) l->Replace(Int(args[1]), args[2]);
}
void ListDelete(DS_ARGS) {
  if (auto* l = Find<CDS_List>(self, args[0])) l->Delete(Int(args[1]));
}
void ListFindIndex(DS_ARGS) {
  if (auto* l = Find<CDS_List>(self, args[0]))
    result = RValue(static_cast<double>(l->FindIndex(args[1], Precision(self))));
}
void ListFindValue(DS_ARGS) {
  if (auto* l = Find<CDS_List>(self, args[0])) result = l->FindValue(Int(args[1]));
}
void ListSort(DS_ARGS) {
  // The order flag is true from 0.5 upwards, so 1 and 0.5 are true and 0.4 is false.
  if (auto* l = Find<CDS_List>(self, args[0])) l->Sort(args[1].Real() >= 0.5, Precision(self));
}
void ListShuffle(DS_ARGS) {
  if (auto* l = Find<CDS_List>(self, args[0])) l->Shuffle(GameRandom(self));
}

// Map.

void MapAdd(DS_ARGS) {
  // Keys are matched with the shared precision in every keyed map call; MapFindFirst and
  // MapFindLast take no key and pass none.
  if (auto* m = Find<CDS_Map>(self, args[0])) m->Add(args[1], args[2], Precision(self));
}
void MapReplace(DS_ARGS) {
  if (auto* m = Find<CDS_Map>(self, args[0])) m->Replace(args[1], args[2], Precision(self));
}
void MapDelete(DS_ARGS) {
  if (auto* m = Find<CDS_Map>(self, args[0])) m->Delete(args[1], Precision(self));
}
void MapExists(DS_ARGS) {
  if (auto* m = Find<CDS_Map>(self, args[0]))
    result = RValue(m->Exists(args[1], Precision(self)) ? 1.0 : 0.0);
}
void MapFindValue(DS_ARGS) {
  if (auto* m = Find<CDS_Map>(self, args[0])) result = m->FindValue(args[1], Precision(self));
}
void MapFindPrevious(DS_ARGS) {
  if (auto* m = Find<CDS_Map>(self, args[0])) result = m->FindPrevious(args[1], Precision(self));
}
void MapFindNext(DS_ARGS) {
  if (auto* m = Find<CDS_Map>(self, args[0])) result = m->FindNext(args[1], Precision(self));
}
void MapFindFirst(DS_ARGS) {
  if (auto* m = Find<CDS_Map>(self, args[0])) result = m->FindFirst();
}
void MapFindLast(DS_ARGS) {
  if (auto* m = Find<CDS_Map>(self, args[0])) result = m->FindLast();
}

// Priority queue.

void PriorityAdd(DS_ARGS) {
  // Add is the one priority call that passes no precision; changing, finding and deleting all do.
  if (auto* p = Find<CDS_Priority>(self, args[0])) p->Add(args[1], args[2]);
}
void PriorityChange(DS_ARGS) {
  if (auto* p = Find<CDS_Priority>(self, args[0]))
    p->ChangePriority(args[1], args[2], Precision(self));
}
void PriorityFind(DS_ARGS) {
  if (auto* p = Find<CDS_Priority>(self, args[0]))
    result = p->FindPriority(args[1], Precision(self));
}
void PriorityDeleteValue(DS_ARGS) {
  if (auto* p = Find<CDS_Priority>(self, args[0])) p->DeleteValue(args[1], Precision(self));
}
void PriorityDeleteMin(DS_ARGS) {
  if (auto* p = Find<CDS_Priority>(self, args[0])) result = p->DeleteMin(Precision(self));
}
void PriorityFindMin(DS_ARGS) {
  if (auto* p = Find<CDS_Priority>(self, args[0])) result = p->FindMin(Precision(self));
}
void PriorityDeleteMax(DS_ARGS) {
  if (auto* p = Find<CDS_Priority>(self, args[0])) result = p->DeleteMax(Precision(self));
}
void PriorityFindMax(DS_ARGS) {
  if (auto* p = Find<CDS_Priority>(self, args[0])) result = p->FindMax(Precision(self));
}

// Grid.

void GridCreate(DS_ARGS) {
  // The grid is sized before it enters the table, so a refused size uses up no index.
  auto grid = std::make_unique<CDS_Grid>();
  if (!grid->Resize(Int(args[0]), Int(args[1]))) {
    Fail(self, kGridTooLarge);
    // No table entry has a negative index, so using this result later reports a missing structure.
    result = RValue(-1.0);
    return;
  }
  result = RValue(static_cast<double>(DS(self).Grids.Create(std::move(grid))));
}
void GridResize(DS_ARGS) {
  if (auto* g = Find<CDS_Grid>(self, args[0]))
    if (!g->Resize(Int(args[1]), Int(args[2]))) Fail(self, kGridTooLarge);
}
void GridWidth(DS_ARGS) {
  if (auto* g = Find<CDS_Grid>(self, args[0])) result = RValue(static_cast<double>(g->Width));
}
void GridHeight(DS_ARGS) {
  if (auto* g = Find<CDS_Grid>(self, args[0])) result = RValue(static_cast<double>(g->Height));
}
void GridClear(DS_ARGS) {
  if (auto* g = Find<CDS_Grid>(self, args[0])) g->Clear(args[1]);
}
// op is fixed per table row, so set, add and multiply share this body. The two coordinates are
// rounded, and the value in args[3] is passed as it is.
template <GridOp op>
void GridCell(DS_ARGS) {
  if (auto* g = Find<CDS_Grid>(self, args[0])) g->Apply(op, Int(args[1]), Int(args[2]), args[3]);
}
// Four rounded coordinates bound the region, and the value follows in args[5]. The coordinates go
// on without a check against the grid's size.
template <GridOp op>
void GridRegion(DS_ARGS) {
  if (auto* g = Find<CDS_Grid>(self, args[0]))
    g->ApplyRegion(op, Int(args[1]), Int(args[2]), Int(args[3]), Int(args[4]), args[5]);
}
// The three reals that describe the disk are not rounded: 2.5 is passed as 2.5, while a region
// would round it.
template <GridOp op>
void GridDisk(DS_ARGS) {
  if (auto* g = Find<CDS_Grid>(self, args[0]))
    g->ApplyDisk(op, args[1].Real(), args[2].Real(), args[3].Real(), args[4]);
}
// The target comes first, as in Copy, but here the two indexes may name the same grid, and
// ApplyGridRegion is then given its own grid as source. The six numbers after them are rounded.
template <GridOp op>
void GridGridRegion(DS_ARGS) {
  CDS_Grid* target = Find<CDS_Grid>(self, args[0]);
  if (target == nullptr) return;
  const CDS_Grid* source = Find<CDS_Grid>(self, args[1]);
  if (source == nullptr) return;
  target->ApplyGridRegion(op, *source, Int(args[2]), Int(args[3]), Int(args[4]), Int(args[5]),
                          Int(args[6]), Int(args[7]));
}
void GridGet(DS_ARGS) {
  if (auto* g = Find<CDS_Grid>(self, args[0])) result = g->Get(Int(args[1]), Int(args[2]));
}

enum class Stat { kSum, kMax, kMin, kMean };
double Pick(const GridStats& s, Stat stat) {
  switch (stat) {
    case Stat::kSum: return s.Sum;
    case Stat::kMax: return s.Max;
    case Stat::kMin: return s.Min;
    // The mean is worked out on request; the other three are stored fields.
    case Stat::kMean: return s.Mean();
  }
  return 0.0;
}
// RegionStats gathers all the figures and Pick keeps one, so a script that wants both sum and mean
// runs it twice.
template <Stat stat>
void GridRegionStat(DS_ARGS) {
  if (auto* g = Find<CDS_Grid>(self, args[0]))
    result = RValue(
        Pick(g->RegionStats(Int(args[1]), Int(args[2]), Int(args[3]), Int(args[4])), stat));
}
template <Stat stat>
void GridDiskStat(DS_ARGS) {
  if (auto* g = Find<CDS_Grid>(self, args[0]))
    result = RValue(Pick(g->DiskStats(args[1].Real(), args[2].Real(), args[3].Real()), stat));
}

// One search serves three questions; the table rows choose which part of the answer to give back.
enum class Found { kExists, kX, kY };
// A miss gives 0 for x and y, which is also a real position. A script that needs to tell the two
// apart has to ask the kExists form as well.
void Report(bool found, int32_t x, int32_t y, Found what, RValue& result) {
  switch (what) {
    case Found::kExists: result = RValue(found ? 1.0 : 0.0); return;
    case Found::kX: result = RValue(found ? static_cast<double>(x) : 0.0); return;
    case Found::kY: result = RValue(found ? static_cast<double>(y) : 0.0); return;
  }
}
template <Found what>
void GridValue(DS_ARGS) {
  if (auto* g = Find<CDS_Grid>(self, args[0])) {
    int32_t x = 0, y = 0;
    bool found = g->FindInRegion(Int(args[1]), Int(args[2]), Int(args[3]), Int(args[4]), args[5],
                                 Precision(self), x, y);
    Report(found, x, y, what, result);
  }
}
template <Found what>
void GridValueDisk(DS_ARGS) {
  if (auto* g = Find<CDS_Grid>(self, args[0])) {
    int32_t x = 0, y = 0;
    // The value is in args[4] here, one place earlier than for a region, because a disk takes
    // three numbers and not four.
    bool found = g->FindInDisk(args[1].Real(), args[2].Real(), args[3].Real(), args[4],
                               Precision(self), x, y);
    Report(found, x, y, what, result);
  }
}
void GridShuffle(DS_ARGS) {
  // Draws from the same generator as ListShuffle, so each shuffle moves on the sequence other
  // random calls see.
  if (auto* g = Find<CDS_Grid>(self, args[0])) g->Shuffle(GameRandom(self));
}

#undef DS_ARGS

using St = CDS_Stack;
using Qu = CDS_Queue;
using Li = CDS_List;
using Ma = CDS_Map;
using Pr = CDS_Priority;
using Gr = CDS_Grid;

// Each row is a name, its handler and the number of arguments. Handlers index args directly and
// leave the count parameter unnamed, so this number has to cover the highest index read:
// GridGridRegion reads args[7] and has 8. Grids have their own create and clear handlers because
// those take further arguments, and they have no size or empty row.
const FunctionTableEntry kFunctions[] = {
    {"ds_set_precision", SetPrecision, 1},
    {"ds_stack_create", Create<St>, 0},
    {"ds_stack_destroy", Destroy<St>, 1},
    {"ds_stack_clear", Clear<St>, 1},
    {"ds_stack_copy", Copy<St>, 2},
    {"ds_stack_size", Size<St>, 1},
    {"ds_stack_empty", Empty<St>, 1},
    {"ds_stack_push", StackPush, 2},
    {"ds_stack_pop", StackPop, 1},
    {"ds_stack_top", StackTop, 1},
    {"ds_stack_write", Write<St>, 1},
    {"ds_stack_read", Read<St>, 2},
    {"ds_queue_create", Create<Qu>, 0},
    {"ds_queue_destroy", Destroy<Qu>, 1},
    {"ds_queue_clear", Clear<Qu>, 1},
    {"ds_queue_copy", Copy<Qu>, 2},
    {"ds_queue_size", Size<Qu>, 1},
    {"ds_queue_empty", Empty<Qu>, 1},
    {"ds_queue_enqueue", QueueEnqueue, 2},
    {"ds_queue_dequeue", QueueDequeue, 1},
    {"ds_queue_head", QueueHead, 1},
    {"ds_queue_tail", QueueTail, 1},
    {"ds_queue_write", Write<Qu>, 1},
    {"ds_queue_read", Read<Qu>, 2},
    {"ds_list_create", Create<Li>, 0},
    {"ds_list_destroy", Destroy<Li>, 1},
    {"ds_list_clear", Clear<Li>, 1},
    {"ds_list_copy", Copy<Li>, 2},
    {"ds_list_size", Size<Li>, 1},
    {"ds_list_empty", Empty<Li>, 1},
    {"ds_list_add", ListAdd, 2},
    {"ds_list_insert", ListInsert, 3},
    {"ds_list_replace", ListReplace, 3},
    {"ds_list_delete", ListDelete, 2},
    {"ds_list_find_index", ListFindIndex, 2},
    {"ds_list_find_value", ListFindValue, 2},
    {"ds_list_sort", ListSort, 2},
    {"ds_list_shuffle", ListShuffle, 1},
    {"ds_list_write", Write<Li>, 1},
    {"ds_list_read", Read<Li>, 2},
    {"ds_map_create", Create<Ma>, 0},
    {"ds_map_destroy", Destroy<Ma>, 1},
    {"ds_map_clear", Clear<Ma>, 1},
    {"ds_map_copy", Copy<Ma>, 2},
    {"ds_map_size", Size<Ma>, 1},
    {"ds_map_empty", Empty<Ma>, 1},
    {"ds_map_add", MapAdd, 3},
    {"ds_map_replace", MapReplace, 3},
    {"ds_map_delete", MapDelete, 2},
    {"ds_map_exists", MapExists, 2},
    {"ds_map_find_value", MapFindValue, 2},
    {"ds_map_find_previous", MapFindPrevious, 2},
    {"ds_map_find_next", MapFindNext, 2},
    {"ds_map_find_first", MapFindFirst, 1},
    {"ds_map_find_last", MapFindLast, 1},
    {"ds_map_write", Write<Ma>, 1},
    {"ds_map_read", Read<Ma>, 2},
    {"ds_priority_create", Create<Pr>, 0},
    {"ds_priority_destroy", Destroy<Pr>, 1},
    {"ds_priority_clear", Clear<Pr>, 1},
    {"ds_priority_copy", Copy<Pr>, 2},
    {"ds_priority_size", Size<Pr>, 1},
    {"ds_priority_empty", Empty<Pr>, 1},
    {"ds_priority_add", PriorityAdd, 3},
    {"ds_priority_change_priority", PriorityChange, 3},
    {"ds_priority_find_priority", PriorityFind, 2},
    {"ds_priority_delete_value", PriorityDeleteValue, 2},
    {"ds_priority_delete_min", PriorityDeleteMin, 1},
    {"ds_priority_find_min", PriorityFindMin, 1},
    {"ds_priority_delete_max", PriorityDeleteMax, 1},
    {"ds_priority_find_max", PriorityFindMax, 1},
    {"ds_priority_write", Write<Pr>, 1},
    {"ds_priority_read", Read<Pr>, 2},
    {"ds_grid_create", GridCreate, 2},
    {"ds_grid_destroy", Destroy<Gr>, 1},
    {"ds_grid_copy", Copy<Gr>, 2},
    {"ds_grid_resize", GridResize, 3},
    {"ds_grid_width", GridWidth, 1},
    {"ds_grid_height", GridHeight, 1},
    {"ds_grid_clear", GridClear, 2},
    {"ds_grid_set", GridCell<GridOp::kSet>, 4},
    {"ds_grid_add", GridCell<GridOp::kAdd>, 4},
    {"ds_grid_multiply", GridCell<GridOp::kMultiply>, 4},
    {"ds_grid_set_region", GridRegion<GridOp::kSet>, 6},
    {"ds_grid_add_region", GridRegion<GridOp::kAdd>, 6},
    {"ds_grid_multiply_region", GridRegion<GridOp::kMultiply>, 6},
    {"ds_grid_set_disk", GridDisk<GridOp::kSet>, 5},
    {"ds_grid_add_disk", GridDisk<GridOp::kAdd>, 5},
    {"ds_grid_multiply_disk", GridDisk<GridOp::kMultiply>, 5},
    {"ds_grid_set_grid_region", GridGridRegion<GridOp::kSet>, 8},
    {"ds_grid_add_grid_region", GridGridRegion<GridOp::kAdd>, 8},
    {"ds_grid_multiply_grid_region", GridGridRegion<GridOp::kMultiply>, 8},
    {"ds_grid_get", GridGet, 3},
    {"ds_grid_get_sum", GridRegionStat<Stat::kSum>, 5},
    {"ds_grid_get_max", GridRegionStat<Stat::kMax>, 5},
    {"ds_grid_get_min", GridRegionStat<Stat::kMin>, 5},
    {"ds_grid_get_mean", GridRegionStat<Stat::kMean>, 5},
    {"ds_grid_get_disk_sum", GridDiskStat<Stat::kSum>, 4},
    {"ds_grid_get_disk_max", GridDiskStat<Stat::kMax>, 4},
    {"ds_grid_get_disk_min", GridDiskStat<Stat::kMin>, 4},
    {"ds_grid_get_disk_mean", GridDiskStat<Stat::kMean>, 4},
    {"ds_grid_value_exists", GridValue<Found::kExists>, 6},
    {"ds_grid_value_x", GridValue<Found::kX>, 6},
    {"ds_grid_value_y", GridValue<Found::kY>, 6},
    {"ds_grid_value_disk_exists", GridValueDisk<Found::kExists>, 5},
    {"ds_grid_value_disk_x", GridValueDisk<Found::kX>, 5},
    {"ds_grid_value_disk_y", GridValueDisk<Found::kY>, 5},
    {"ds_grid_shuffle", GridShuffle, 1},
    {"ds_grid_write", Write<Gr>, 1},
    {"ds_grid_read", Read<Gr>, 2},
};

}  // namespace

const FunctionTableEntry* DataStructureFunctionTable(size_t& count) {
  count = sizeof(kFunctions) / sizeof(kFunctions[0]);
  return kFunctions;
}

}  // namespace vorlan
