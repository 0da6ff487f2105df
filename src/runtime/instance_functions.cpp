/*
 * Implements the built-in functions with which scripts find, create, change, destroy, deactivate
 * and activate instances. Target numbers are sorted by range: 100000 and up is one instance id, 0
 * and up is an object with its descendants, and negative values are special owners such as all,
 * self and other. Searches read the directory's lists directly, while creating, copying, changing
 * and destroying go to the lifecycle functions. Calls that deactivate or activate set flags during
 * their walk and let UpdateActivation move the instances afterwards. The table at the end ties
 * script names to handlers.
 */
#include "runtime/instance_functions.h"

#include <string>

#include "base/numbers.h"
#include "code/code_state.h"
#include "code/function_registry.h"
#include "gamedata/game_data.h"
#include "runtime/instance.h"
#include "runtime/instance_lifecycle.h"
#include "runtime/runner.h"

namespace vorlan {

namespace {

constexpr double kNoone = -4;

int32_t Int(const RValue& v) { return RoundToInt(v.Real()); }
// Script numbers count as true from 0.5 upwards, so 0.4 and negative numbers are false.
bool Truth(const RValue& v) { return v.Real() >= 0.5; }
double IdOf(const CInstance* inst) { return inst != nullptr ? inst->id : kNoone; }

// Calls visit for every active instance `target` stands for: all, an
// instance id or an object with its descendants. Visits a copy of the list,
// so visit may change the lists.
template <typename Visit>
void ForTarget(Runner& runner, int32_t target, Visit visit) {
  CInstanceDirectory& instances = runner.Instances();
  if (target >= kFirstInstanceId) {
    if (CInstance* inst = instances.FindActive(target)) visit(*inst);
    return;
  }
  // Negative targets other than all visit nothing. Self and other have no meaning here, so callers
  // resolve them first.
  if (target != owner::kAll && target < 0) return;
  CodeState::InstanceBuffer buffer(runner.Code());
  std::vector<CInstance*>& list = buffer.List();
  instances.Snapshot(target, list);
  // Active is tested again because an earlier visit may have destroyed or deactivated an instance
  // later in the copy.
  for (CInstance* inst : list)
    if (inst->Active()) visit(*inst);
}

// The instance self or other stand for, when active.
CInstance* SelfOrOther(int32_t target, CInstance& self, CInstance& other) {
  CInstance* inst = target == owner::kSelf ? &self : target == owner::kOther ? &other : nullptr;
  return inst != nullptr && !inst->Destroyed ? inst : nullptr;
}

void F_instance_create(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  // Scripts pass x, y and object in that order, while InstanceCreate takes the object first.
  CInstance* inst = InstanceCreate(self.runner(), Int(args[2]), args[0].Real(), args[1].Real());
  // Nothing was created: the result names no instance.
  result.SetReal(IdOf(inst));
}

void F_instance_copy(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  const CInstance* copy = InstanceCopy(self.runner(), self, Truth(args[0]));
  result.SetReal(copy != nullptr ? copy->id : owner::kNoone);
}

void F_instance_destroy(CInstance& self, CInstance&, int32_t, RValue&, const RValue*) {
  InstanceDestroy(self.runner(), self);
}

void F_instance_change(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  InstanceChange(self.runner(), self, Int(args[0]), Truth(args[1]));
}

void F_instance_sprite(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  int32_t sprite = Int(args[0]);
  const GameData* game = self.runner().Game();
  // SetSprite stores whatever index it gets, so the check comes first; after the error the
  // instance keeps its present sprite.
  if (game == nullptr || !game->Sprites.Exists(sprite)) {
    self.runner().ShowRuntimeError("Setting instance to non-existing sprite: " + std::to_string(sprite), false);
    return;
  }
  self.SetSprite(sprite);
}

void F_instance_find(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  Runner& runner = self.runner();
  const int32_t target = Int(args[0]);
  const int32_t n = Int(args[1]);
  // Set before the search, so every early return and an n outside the list leave noone as the
  // answer.
  result.SetReal(kNoone);
  if (target >= kFirstInstanceId) {
    if (n == 0) result.SetReal(IdOf(runner.Instances().FindActive(target)));
    return;
  }
  // Self and other are not resolved here and give noone, unlike in instance_exists and
  // instance_number.
  if (target != owner::kAll && target < 0) return;
  const auto& list = target == owner::kAll ? runner.Instances().Instances() : runner.Instances().FamilyInstances(target);
  int32_t k = 0;
  for (CInstance* inst : list) {
    if (!inst->Active()) continue;
    // n counts from 0 over active instances only. With a destroyed instance between two active
    // ones, n = 1 gives the last of the three. Numbers shift as soon as an instance is destroyed,
    // so a script that destroys while counting upwards skips some.
    if (k++ == n) {
      result.SetReal(inst->id);
      return;
    }
  }
}

void F_instance_exists(CInstance& self, CInstance& other, int32_t, RValue& result, const RValue* args) {
  const int32_t target = Int(args[0]);
  if (target == owner::kSelf || target == owner::kOther) {
    result.SetReal(SelfOrOther(target, self, other) != nullptr ? 1 : 0);
    return;
  }
  bool found = false;
  Runner& runner = self.runner();
  // An id counts only while its instance is active, so a deactivated instance is reported as
  // missing.
  if (target >= kFirstInstanceId)
    found = runner.Instances().FindActive(target) != nullptr;
  else if (target == owner::kAll || target >= 0)
    found = runner.Instances().FirstActive(target) != nullptr;
  result.SetReal(found ? 1 : 0);
}

void F_instance_number(CInstance& self, CInstance& other, int32_t, RValue& result, const RValue* args) {
  const int32_t target = Int(args[0]);
  if (target == owner::kSelf || target == owner::kOther) {
    result.SetReal(SelfOrOther(target, self, other) != nullptr ? 1 : 0);
    return;
  }
  Runner& runner = self.runner();
  double n = 0;
  if (target >= kFirstInstanceId) {
    n = runner.Instances().FindActive(target) != nullptr ? 1 : 0;
  } else if (target == owner::kAll || target >= 0) {
    const auto& list =
        target == owner::kAll ? runner.Instances().Instances() : runner.Instances().FamilyInstances(target);
    // Destroyed instances stay in these lists until RemoveDestroyed, so the list's size could be
    // too high.
    for (CInstance* inst : list) n += inst->Active() ? 1 : 0;
  }
  result.SetReal(n);
}

// The first instance of all or an object whose squared distance to the
// point is better than every earlier one's; instance ids find nothing.
template <typename Better>
void Extreme(CInstance& self, RValue& result, const RValue* args, double start, Better better) {
  Runner& runner = self.runner();
  const double px = args[0].Real(), py = args[1].Real();
  const int32_t target = Int(args[2]);
  result.SetReal(kNoone);
  if (target >= kFirstInstanceId || (target != owner::kAll && target < 0)) return;
  const auto& list = target == owner::kAll ? runner.Instances().Instances() : runner.Instances().FamilyInstances(target);
  double best = start;
  for (CInstance* inst : list) {
    if (!inst->Active()) continue;
    const double dx = inst->x - px, dy = inst->y - py;
    // Squared distances order the same way as real ones and need no root: offsets 3 and 4 give 25.
    // The calling instance is not left out, so it can be its own nearest.
    const double d = dx * dx + dy * dy;
    if (better(d, best)) {
      best = d;
      result.SetReal(inst->id);
    }
  }
}

void F_instance_nearest(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  // 1e10 is 100000 squared: an instance at that distance or farther is not found, and the result
  // stays noone.
  Extreme(self, result, args, 1e10, [](double d, double best) { return d < best; });
}

void F_instance_furthest(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  // Starting at -1 lets an instance exactly on the point, at distance 0, still be chosen.
  Extreme(self, result, args, -1, [](double d, double best) { return d > best; });
}

void F_instance_deactivate_all(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  const bool notme = Truth(args[0]);
  CInstanceDirectory& instances = self.runner().Instances();
  // Only flags change in this loop, since moving instances now would alter the list being walked.
  // Destroyed ones are left out because RemoveDestroyed looks only through the active list.
  for (CInstance* inst : instances.Instances())
    if (!(notme && inst == &self) && !inst->Destroyed) inst->Deactivated = true;
  instances.UpdateActivation();
}

void F_instance_deactivate_object(CInstance& self, CInstance& other, int32_t, RValue&, const RValue* args) {
  const int32_t target = Int(args[0]);
  Runner& runner = self.runner();
  if (target == owner::kSelf || target == owner::kOther) {
    // Self and other are flagged directly, as ForTarget ignores those targets.
    if (CInstance* inst = SelfOrOther(target, self, other)) inst->Deactivated = true;
  } else {
    // Destroyed instances are not deactivated: they must still be removed.
    ForTarget(runner, target, [](CInstance& inst) { inst.Deactivated = true; });
  }
  runner.Instances().UpdateActivation();
}

void F_instance_deactivate_region(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  const double left = args[0].Real(), top = args[1].Real(), width = args[2].Real(), height = args[3].Real();
  const bool inside = Truth(args[4]);
  const bool notme = Truth(args[5]);
  CInstanceDirectory& instances = self.runner().Instances();
  for (CInstance* inst : instances.Instances()) {
    if ((notme && inst == &self) || inst->Destroyed) continue;
    // The test acts as an exclusive or: with inside true it takes the instances that are not
    // outside the region, with inside false those that are.
    if (OutsideRegion(*inst, left, top, width, height) != inside) inst->Deactivated = true;
  }
  instances.UpdateActivation();
}

void F_instance_activate_all(CInstance& self, CInstance&, int32_t, RValue&, const RValue*) {
  CInstanceDirectory& instances = self.runner().Instances();
  // The instances remain in this list until UpdateActivation appends them to the active list, so
  // they come back behind those already active.
  for (CInstance* inst : instances.DeactivatedInstances()) inst->Deactivated = false;
  instances.UpdateActivation();
}

void F_instance_activate_object(CInstance& self, CInstance& other, int32_t, RValue&, const RValue* args) {
  const int32_t target = Int(args[0]);
  Runner& runner = self.runner();
  CInstanceDirectory& instances = runner.Instances();
  if (target == owner::kSelf || target == owner::kOther) {
    (target == owner::kSelf ? self : other).Deactivated = false;
  } else if (target >= kFirstInstanceId) {
    // Find is needed here because FindActive returns null for a deactivated instance.
    if (CInstance* inst = instances.Find(target)) inst->Deactivated = false;
  } else if (target == owner::kAll || target >= 0) {
    const GameData* game = runner.Game();
    // The family lists hold no deactivated instances once rebuilt, so descendants are found by
    // walking the deactivated list and testing each object's ancestry. Without a game only exact
    // object matches count.
    for (CInstance* inst : instances.DeactivatedInstances()) {
      bool match = target == owner::kAll || inst->object_index == target ||
                   (game != nullptr && IsAncestor(game->Objects, inst->object_index, target));
      if (match) inst->Deactivated = false;
    }
  }
  instances.UpdateActivation();
}

void F_instance_activate_region(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  const double left = args[0].Real(), top = args[1].Real(), width = args[2].Real(), height = args[3].Real();
  const bool inside = Truth(args[4]);
  CInstanceDirectory& instances = self.runner().Instances();
  // Uses the same exclusive or as instance_deactivate_region, applied to the deactivated list.
  for (CInstance* inst : instances.DeactivatedInstances())
    if (OutsideRegion(*inst, left, top, width, height) != inside) inst->Deactivated = false;
  instances.UpdateActivation();
}

// The number is the argument count. Handlers index args without checking how many arrived, so it
// must cover the highest index used: instance_deactivate_region reads args[5] and therefore has 6.
const FunctionTableEntry kTable[] = {
    {"instance_find", F_instance_find, 2},
    {"instance_exists", F_instance_exists, 1},
    {"instance_number", F_instance_number, 1},
    {"instance_nearest", F_instance_nearest, 3},
    {"instance_furthest", F_instance_furthest, 3},
    {"instance_create", F_instance_create, 3},
    {"instance_copy", F_instance_copy, 1},
    {"instance_change", F_instance_change, 2},
    {"instance_destroy", F_instance_destroy, 0},
    {"instance_sprite", F_instance_sprite, 1},
    {"instance_deactivate_all", F_instance_deactivate_all, 1},
    {"instance_deactivate_object", F_instance_deactivate_object, 1},
    {"instance_deactivate_region", F_instance_deactivate_region, 6},
    {"instance_activate_all", F_instance_activate_all, 0},
    {"instance_activate_object", F_instance_activate_object, 1},
    {"instance_activate_region", F_instance_activate_region, 5},
};

}  // namespace

// The returned pointer refers to a constant table that lasts for the whole run; the caller reads
// count entries and frees nothing.
const FunctionTableEntry* InstanceFunctionTable(size_t& count) {
  count = std::size(kTable);
  return kTable;
}

}  // namespace vorlan
