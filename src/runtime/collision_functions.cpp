/*
 * Adapts the collision searches to the calling convention of built-in functions: arguments arrive
 * as an RValue array and answers go back as reals. Yes-or-no functions give 1 or 0, and those that
 * look for an instance give its id or -4. Most entries only convert arguments, build a shape and
 * pass it to PlaceFree, InstancePlace or FirstTouching. The two functions that destroy or change
 * instances walk a copy of the room's list instead, because their action can alter it. The table
 * at the end binds names to functions.
 */
#include "runtime/collision_functions.h"

#include "base/numbers.h"
#include "code/code_state.h"
#include "code/function_registry.h"
#include "runtime/collision.h"
#include "runtime/instance.h"
#include "runtime/instance_lifecycle.h"
#include "runtime/runner.h"

namespace vorlan {

namespace {

// The answer when no instance was found.
constexpr double kNoone = -4;

int32_t Int(const RValue& v) { return RoundToInt(v.Real()); }
// True from 0.5 up, so 0.4 and all negative numbers count as false.
bool Truth(const RValue& v) { return v.Real() >= 0.5; }
double IdOf(const CInstance* inst) { return inst != nullptr ? inst->id : kNoone; }
double Bool(bool b) { return b ? 1 : 0; }

// self and other stand for their ids where a function accepts them.
int32_t TargetWithSelf(int32_t target, const CInstance& self, const CInstance& other) {
  if (target == owner::kSelf) return self.id;
  if (target == owner::kOther) return other.id;
  return target;
}

// Only solid instances stand in the way here; place_empty below counts the others too.
void F_place_free(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  result.SetReal(Bool(PlaceFree(self, args[0].Real(), args[1].Real(), true)));
}

void F_place_empty(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  result.SetReal(Bool(PlaceFree(self, args[0].Real(), args[1].Real(), false)));
}

// InstancePlace leaves the caller out of its search, so asking for self gives 0.
void F_place_meeting(CInstance& self, CInstance& other, int32_t, RValue& result, const RValue* args) {
  const int32_t target = TargetWithSelf(Int(args[2]), self, other);
  result.SetReal(Bool(InstancePlace(self, args[0].Real(), args[1].Real(), target) != nullptr));
}

// Unlike place_meeting, the target goes in as given: self and other are not turned into ids.
void F_instance_place(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  result.SetReal(IdOf(InstancePlace(self, args[0].Real(), args[1].Real(), Int(args[2]))));
}

// Nothing is excluded, so the calling instance can be found at the point as well. The shape is
// precise by default, so the mask decides and not just the box.
CInstance* AtPoint(CInstance& self, int32_t target, double x, double y) {
  return FirstTouching(self.runner(), target, RCollisionShape::Point(x, y), nullptr);
}

// The caller counts too: a point covered by its own mask is not empty.
void F_position_empty(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  result.SetReal(Bool(AtPoint(self, owner::kAll, args[0].Real(), args[1].Real()) == nullptr));
}

void F_position_meeting(CInstance& self, CInstance& other, int32_t, RValue& result, const RValue* args) {
  const int32_t target = TargetWithSelf(Int(args[2]), self, other);
  result.SetReal(Bool(AtPoint(self, target, args[0].Real(), args[1].Real()) != nullptr));
}

// Returns the first hit in list order, with the target untranslated as in instance_place.
void F_instance_position(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  result.SetReal(IdOf(AtPoint(self, Int(args[2]), args[0].Real(), args[1].Real())));
}

// The collision_ functions: the shape, then obj, prec and notme.
void Query(CInstance& self, RValue& result, const RCollisionShape& shape, const RValue& obj, const RValue& notme) {
  // A true notme leaves out the calling instance; otherwise it may be the answer itself.
  const CInstance* excluded = Truth(notme) ? &self : nullptr;
  result.SetReal(IdOf(FirstTouching(self.runner(), Int(obj), shape, excluded)));
}

// Arguments are x, y, obj, prec, notme; Query takes the last ones in a different grouping, so mind
// the indices.
void F_collision_point(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  Query(self, result, RCollisionShape::Point(args[0].Real(), args[1].Real(), Truth(args[3])), args[2], args[4]);
}

// Four coordinates, then obj, prec and notme. The corners may come in any order, since
// CollidesRectangle sorts them.
void F_collision_rectangle(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  Query(self, result,
        RCollisionShape::Of(RCollisionShape::kRectangle, Truth(args[5]), args[0].Real(), args[1].Real(),
                            args[2].Real(), args[3].Real()),
        args[4], args[6]);
}

// A circle is the ellipse in a square around its centre: centre (50, 40) with radius 10 spans (40,
// 30) to (60, 50). A negative radius only swaps the corners, which are sorted later, and a radius
// of 0 ends up in the rectangle test.
void F_collision_circle(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  const double xc = args[0].Real(), yc = args[1].Real(), r = args[2].Real();
  Query(self, result, RCollisionShape::Of(RCollisionShape::kEllipse, Truth(args[4]), xc - r, yc - r, xc + r, yc + r),
        args[3], args[5]);
}

void F_collision_ellipse(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  Query(self, result,
        RCollisionShape::Of(RCollisionShape::kEllipse, Truth(args[5]), args[0].Real(), args[1].Real(),
                            args[2].Real(), args[3].Real()),
        args[4], args[6]);
}

// The coordinates are the two ends of the segment, in either order, because CollidesLine swaps
// them when needed.
void F_collision_line(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  Query(self, result,
        RCollisionShape::Of(RCollisionShape::kLine, Truth(args[5]), args[0].Real(), args[1].Real(), args[2].Real(),
                            args[3].Real()),
        args[4], args[6]);
}

// Calls act for every active instance whose shape covers the point, in
// list order as the list was when the walk began.
template <typename Act>
void ForEachAtPoint(CInstance& self, double x, double y, Act act) {
  Runner& runner = self.runner();
  CodeState::InstanceBuffer buffer(runner.Code());
  std::vector<CInstance*>& list = buffer.List();
  const auto& all = runner.Instances().Instances();
  // Copied because act may destroy or change instances and alter the room's list. Active and the
  // point test are evaluated as each turn comes, so an instance deactivated by an earlier call is
  // skipped and one created meanwhile is not visited.
  list.assign(all.begin(), all.end());
  for (CInstance* inst : list)
    if (inst->Active() && CollidesPoint(*inst, true, x, y)) act(*inst);
}

// The caller is destroyed too if its mask covers the point. No result is set.
void F_position_destroy(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  Runner& runner = self.runner();
  ForEachAtPoint(self, args[0].Real(), args[1].Real(), [&](CInstance& inst) { InstanceDestroy(runner, inst); });
}

void F_position_change(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  Runner& runner = self.runner();
  // Object and flag are converted once, so every instance at the point is changed with the same
  // values.
  const int32_t object = Int(args[2]);
  const bool perform = Truth(args[3]);
  ForEachAtPoint(self, args[0].Real(), args[1].Real(),
                 [&](CInstance& inst) { InstanceChange(runner, inst, object, perform); });
}

// The number is the argument count. The functions ignore the count passed to them and index args
// directly, so it must exceed the highest index used: collision_line reads up to args[6], hence 7.
const FunctionTableEntry kTable[] = {
    {"place_free", F_place_free, 2},
    {"place_empty", F_place_empty, 2},
    {"place_meeting", F_place_meeting, 3},
    {"instance_place", F_instance_place, 3},
    {"position_empty", F_position_empty, 2},
    {"position_meeting", F_position_meeting, 3},
    {"instance_position", F_instance_position, 3},
    {"collision_point", F_collision_point, 5},
    {"collision_rectangle", F_collision_rectangle, 7},
    {"collision_circle", F_collision_circle, 6},
    {"collision_ellipse", F_collision_ellipse, 7},
    {"collision_line", F_collision_line, 7},
    {"position_destroy", F_position_destroy, 2},
    {"position_change", F_position_change, 4},
};

}  // namespace

// The table is static, so the pointer stays valid; count receives the number of entries.
const FunctionTableEntry* CollisionFunctionTable(size_t& count) {
  count = std::size(kTable);
  return kTable;
}

}  // namespace vorlan
