// path_* built-in functions that read and edit path resources (following a
// path belongs to the motion functions).
#include "resources/resource_function_support.h"

namespace vorlan::resfn {

namespace {

using Args = const RValue*;

CPath* Path(CInstance& self, const RValue& index) {
  GameData* game = Game(self);
  return game != nullptr ? game->Paths.Get(Int64(index)) : nullptr;
}

// Without a game r is not written and keeps whatever it held on entry.
void F_path_exists(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  if (GameData* g = Game(self)) ExistsResult(g->Paths, a[0], r);
}
// Serves both path_name and path_get_name in the table. Unlike the exists test it always writes a
// result, even without a game.
void F_path_name(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  if (GameData* g = Game(self))
    NameResult(g->Paths, a[0], r);
  else
    r.SetString("<undefined>");
}

// Getters of the path as a whole: -1 for a missing path.
template <double (*Field)(const CPath&)>
void Getter(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  // Field is a template argument rather than a run-time one, so each instantiation is a plain
  // function whose address fits in the table.
  const CPath* p = Path(self, a[0]);
  r.SetReal(p != nullptr ? Field(*p) : -1);
}
// These adapters turn the CPath getters into the one signature Getter accepts; the whole numbers
// widen to double here.
double Length(const CPath& p) { return p.Length(); }
double Kind(const CPath& p) { return p.PathKind(); }
// An existing path gives 1 or 0, which keeps the -1 of a missing path distinct.
double Closed(const CPath& p) { return p.Closed() ? 1 : 0; }
double Precision(const CPath& p) { return p.Precision(); }
double Number(const CPath& p) { return p.PointCount(); }

// Getters of a control point (n rounded) or of a position (pos a real).
template <double TPathPoint::*Field>
void PointGetter(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  // Only a missing path is answered here; n goes to GetPoint without a range check. The member
  // pointer then picks one coordinate of the point, so three functions share this body.
  const CPath* p = Path(self, a[0]);
  r.SetReal(p != nullptr ? p->GetPoint(Int64(a[1])).*Field : -1);
}
template <double TPathPoint::*Field>
void PositionGetter(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  // The position must stay unrounded: 0.5 would become 0 if it went through Int64 as n does above.
  const CPath* p = Path(self, a[0]);
  r.SetReal(p != nullptr ? p->PositionAt(Real(a[1])).*Field : -1);
}

// This setter and the point and transform functions further down ignore a missing path silently,
// whereas duplicate, assign, append and delete show an error. None of these setters writes a
// result.
void F_path_set_kind(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  if (CPath* p = Path(self, a[0])) p->SetKind(Int64(a[1]));
}
// The argument counts as true from 0.5 upwards, so 0.5 closes the path and 0.4 opens it.
void F_path_set_closed(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  if (CPath* p = Path(self, a[0])) p->SetClosed(Flag(a[1]));
}
void F_path_set_precision(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  if (CPath* p = Path(self, a[0])) p->SetPrecision(Int64(a[1]));
}

void F_path_add(CInstance& self, CInstance&, int32_t, RValue& r, Args) {
  if (GameData* g = Game(self)) r.SetReal(g->Paths.Add());
}

void F_path_duplicate(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  // Tested before Add, so a failed call leaves no empty path behind. Passing this test also means
  // the game pointer below cannot be null.
  if (Path(self, a[0]) == nullptr) return Error(self, "Trying to duplicate non-existing path.");
  GameData* game = Game(self);
  const int32_t index = game->Paths.Add();
  // Both paths are looked up after Add, so no pointer taken before the table grew is used.
  game->Paths.Get(index)->Assign(*game->Paths.Get(Int64(a[0])));
  r.SetReal(index);
}

void F_path_assign(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  GameData* game = Game(self);
  // The indices stay 64-bit until the range test has passed; narrowing them earlier could turn a
  // huge index into a valid one.
  const int64_t to = Int64(a[0]), from = Int64(a[1]);
  // The source must exist, but the destination only has to be a slot of the table. With five
  // slots, 4 is accepted even when empty and 5 is an error.
  if (game == nullptr || !game->Paths.Exists(from) || to < 0 || to >= game->Paths.Count())
    return Error(self, "Error assigning a path.");
  // An empty destination slot gets a new path under the slot's own raw name, so the assignment
  // copies the contents and not the name of the source.
  if (!game->Paths.Exists(to))
    game->Paths.Set(size_t(to), game->Paths.RawName(size_t(to)), std::make_unique<CPath>());
  if (to != from) game->Paths.Get(to)->Assign(*game->Paths.Get(from));
}

void F_path_append(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  CPath* p = Path(self, a[0]);
  if (p == nullptr) return Error(self, "Appending to non-existing path.");
  const CPath* other = Path(self, a[1]);
  if (other == nullptr) return Error(self, "Appending a non-existing path.");
  // Appending a path to itself goes through a copy, so that Append does not read from the same
  // points it is adding to.
  if (p == other) {
    const CPath copy = *other;
    p->Append(copy);
  } else {
    p->Append(*other);
  }
}

void F_path_delete(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  if (Path(self, a[0]) == nullptr) return Error(self, "Trying to delete non-existing path.");
  Game(self)->Paths.Delete(Int64(a[0]));
  // The result is 1 only after a deletion; the error return above leaves r unwritten.
  r.SetReal(1);
}

void F_path_add_point(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  if (CPath* p = Path(self, a[0])) p->AddPoint(Real(a[1]), Real(a[2]), Real(a[3]));
}
// Only the point index is rounded; the three values after it keep their fractions.
void F_path_insert_point(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  if (CPath* p = Path(self, a[0])) p->InsertPoint(Int64(a[1]), Real(a[2]), Real(a[3]), Real(a[4]));
}
void F_path_change_point(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  if (CPath* p = Path(self, a[0])) p->ChangePoint(Int64(a[1]), Real(a[2]), Real(a[3]), Real(a[4]));
}
void F_path_delete_point(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  if (CPath* p = Path(self, a[0])) p->DeletePoint(Int64(a[1]));
}
void F_path_clear_points(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  if (CPath* p = Path(self, a[0])) p->ClearPoints();
}
void F_path_reverse(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  if (CPath* p = Path(self, a[0])) p->Reverse();
}
void F_path_mirror(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  if (CPath* p = Path(self, a[0])) p->Mirror();
}
void F_path_flip(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  if (CPath* p = Path(self, a[0])) p->Flip();
}
void F_path_rotate(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  if (CPath* p = Path(self, a[0])) p->Rotate(Real(a[1]));
}
void F_path_scale(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  if (CPath* p = Path(self, a[0])) p->Scale(Real(a[1]), Real(a[2]));
}
void F_path_shift(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  if (CPath* p = Path(self, a[0])) p->Shift(Real(a[1]), Real(a[2]));
}

// The number in each entry matches the arguments its function reads. The functions index a[]
// without looking at the count they receive, so it must cover the highest index used:
// path_insert_point reads up to a[4] and has 5.
const FunctionTableEntry kTable[] = {
    {"path_name", F_path_name, 1},
    {"path_exists", F_path_exists, 1},
    {"path_get_name", F_path_name, 1},
    {"path_get_length", Getter<Length>, 1},
    {"path_get_kind", Getter<Kind>, 1},
    {"path_get_closed", Getter<Closed>, 1},
    {"path_get_precision", Getter<Precision>, 1},
    {"path_get_number", Getter<Number>, 1},
    {"path_get_point_x", PointGetter<&TPathPoint::X>, 2},
    {"path_get_point_y", PointGetter<&TPathPoint::Y>, 2},
    {"path_get_point_speed", PointGetter<&TPathPoint::Speed>, 2},
    {"path_get_x", PositionGetter<&TPathPoint::X>, 2},
    {"path_get_y", PositionGetter<&TPathPoint::Y>, 2},
    {"path_get_speed", PositionGetter<&TPathPoint::Speed>, 2},
    {"path_set_kind", F_path_set_kind, 2},
    {"path_set_closed", F_path_set_closed, 2},
    {"path_set_precision", F_path_set_precision, 2},
    {"path_add", F_path_add, 0},
    {"path_duplicate", F_path_duplicate, 1},
    {"path_assign", F_path_assign, 2},
    {"path_append", F_path_append, 2},
    {"path_delete", F_path_delete, 1},
    {"path_add_point", F_path_add_point, 4},
    {"path_insert_point", F_path_insert_point, 5},
    {"path_change_point", F_path_change_point, 5},
    {"path_delete_point", F_path_delete_point, 2},
    {"path_clear_points", F_path_clear_points, 1},
    {"path_reverse", F_path_reverse, 1},
    {"path_mirror", F_path_mirror, 1},
    {"path_flip", F_path_flip, 1},
    {"path_rotate", F_path_rotate, 2},
    {"path_scale", F_path_scale, 3},
    {"path_shift", F_path_shift, 3},
};

}  // namespace

// The table has static storage, so the pointer stays valid after the call, and the count follows
// the array when entries are added.
const FunctionTableEntry* PathFunctions(size_t& count) {
  count = std::size(kTable);
  return kTable;
}

}  // namespace vorlan::resfn
