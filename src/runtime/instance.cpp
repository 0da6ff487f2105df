/*
 * Owns the running room's instances and keeps the ways of finding them in step. A new instance
 * enters the main list, the id table, the object lists and the collision grid together. Destroyed
 * and Deactivated are only flags at first: RemoveDestroyed and UpdateActivation act on them later,
 * freeing or moving the marked instances and then rebuilding the object lists. A pointer to an
 * instance therefore stays valid until RemoveDestroyed or Clear frees it, while positions in the
 * lists can change earlier.
 */
#include "runtime/instance.h"

#include <algorithm>

namespace vorlan {

namespace {
// The lookups return references, so an object without a list needs an empty vector that outlives
// the call.
const std::vector<CInstance*> kNoInstances;
// Guards against a parent chain that loops in damaged game data.
constexpr int kMaxParentDepth = 10000;
}  // namespace

CInstanceDirectory::~CInstanceDirectory() { Clear(); }

CInstance& CInstanceDirectory::Create(int32_t objectIndex) {
  // Past id 2147483647 the increment would overflow a signed integer, so the counter stays where
  // it is.
  if (!IdsLeft()) return Add(0, objectIndex);
  ++lastInstanceId_;
  return Add(lastInstanceId_, objectIndex);
}

CInstance& CInstanceDirectory::Add(int32_t id, int32_t objectIndex) {
  auto* inst = new CInstance(runner_, id, objectIndex);
  inst->listIndex = static_cast<int32_t>(instances_.size());
  instances_.push_back(inst);
  byId_[id] = inst;
  AddToLists(inst);
  // The box still holds its kNoBoundingBox defaults here; with gridOwner set, the next
  // ComputeBoundingBox passes the real one to the grid.
  inst->gridOwner = &grid_;
  grid_.Insert(*inst);
  return *inst;
}

void CInstanceDirectory::ChangeId(CInstance& inst, int32_t id) {
  auto it = byId_.find(inst.id);
  // The entry may already belong to another instance with the same id; erasing it unchecked would
  // make that one impossible to find.
  if (it != byId_.end() && it->second == &inst) byId_.erase(it);
  inst.id = id;
  byId_[id] = &inst;
}

void CInstanceDirectory::AddToLists(CInstance* inst) {
  int32_t o = inst->object_index;
  if (o >= 0) {
    if (static_cast<size_t>(o) >= objects_.size()) objects_.resize(static_cast<size_t>(o) + 1);
    objects_[o].push_back(inst);
  }
  // Object 5 with parent 2 and grandparent 0 enters family lists 5, 2 and 0, but only object list
  // 5. A negative object index joins no list.
  for (int depth = 0; o >= 0 && depth < kMaxParentDepth; ++depth) {
    if (static_cast<size_t>(o) >= family_.size()) family_.resize(static_cast<size_t>(o) + 1);
    family_[o].push_back(inst);
    o = parentOf_ ? parentOf_(o) : -1;
  }
}

const std::vector<CInstance*>& CInstanceDirectory::ObjectInstances(int32_t objectIndex) const {
  if (objectIndex < 0 || static_cast<size_t>(objectIndex) >= objects_.size()) return kNoInstances;
  return objects_[objectIndex];
}

const std::vector<CInstance*>& CInstanceDirectory::FamilyInstances(int32_t objectIndex) const {
  if (objectIndex < 0 || static_cast<size_t>(objectIndex) >= family_.size()) return kNoInstances;
  return family_[objectIndex];
}

CInstance* CInstanceDirectory::FirstActive(int32_t owner) const {
  const auto& list = owner == -3 ? instances_ : FamilyInstances(owner);
  for (CInstance* inst : list)
    if (inst->Active()) return inst;
  return nullptr;
}

void CInstanceDirectory::Snapshot(int32_t owner, std::vector<CInstance*>& out) const {
  const auto& list = owner == -3 ? instances_ : FamilyInstances(owner);
  out.reserve(out.size() + list.size());
  for (CInstance* inst : list)
    if (inst->Active()) out.push_back(inst);
}

int32_t CInstanceDirectory::ActiveCount() const {
  int32_t n = 0;
  for (CInstance* inst : instances_) n += inst->Active() ? 1 : 0;
  return n;
}

void CInstanceDirectory::SetParentLookup(std::function<int32_t(int32_t)> parentOf) {
  parentOf_ = std::move(parentOf);
  // The family lists were built from the previous parents, so they must be built again.
  RebuildObjectLists();
}

void CInstanceDirectory::RebuildObjectLists() {
  // Cleared, not freed: the lists keep their capacity from step to step.
  for (auto& list : objects_) list.clear();
  for (auto& list : family_) list.clear();
  ++listGeneration_;
  int32_t index = 0;
  for (CInstance* inst : instances_) {
    inst->listIndex = index++;
    AddToLists(inst);
  }
}

void CInstanceDirectory::Forget(CInstance* inst) {
  auto it = byId_.find(inst->id);
  if (it != byId_.end() && it->second == inst) byId_.erase(it);
}

void CInstanceDirectory::SortByDepth() {
  // An insertion sort: stable, cheap on the nearly sorted list of every
  // frame after the first, and sound with NaN depths.
  for (size_t i = 1; i < instances_.size(); ++i) {
    CInstance* inst = instances_[i];
    size_t j = i;
    // The strict comparison keeps equal depths in order: 0, 5, -1, 5 becomes 5, 5, 0, -1 with the
    // first 5 still in front.
    while (j > 0 && instances_[j - 1]->depth < inst->depth) {
      instances_[j] = instances_[j - 1];
      --j;
    }
    instances_[j] = inst;
  }
}

void CInstanceDirectory::RemoveDestroyed() {
  bool any = false;
  for (CInstance*& inst : instances_) {
    if (!inst->Destroyed) continue;
    // Both removals need the instance itself, so they come before the delete.
    Forget(inst);
    grid_.Remove(*inst);
    delete inst;
    inst = nullptr;
    any = true;
  }
  if (!any) return;
  instances_.erase(std::remove(instances_.begin(), instances_.end(), nullptr), instances_.end());
  // An instance that replaced a destroyed one under the same id is found again.
  for (CInstance* inst : instances_) byId_.try_emplace(inst->id, inst);
  // try_emplace leaves existing entries alone, so an active instance wins over a deactivated one
  // with the same id.
  for (CInstance* inst : deactivated_) byId_.try_emplace(inst->id, inst);
  RebuildObjectLists();
}

void CInstanceDirectory::UpdateActivation() {
  size_t toActivate = 0, toDeactivate = 0;
  for (CInstance* inst : instances_) toDeactivate += inst->Deactivated ? 1 : 0;
  for (CInstance* inst : deactivated_) toActivate += inst->Deactivated ? 0 : 1;
  if (toActivate == 0 && toDeactivate == 0) return;
  if (toActivate > 0) {
    // Compacts in place: kept never passes the read position, so no unread entry is overwritten.
    // The second pass below works the same way.
    size_t kept = 0;
    for (CInstance* inst : deactivated_) {
      if (inst->Deactivated) {
        deactivated_[kept++] = inst;
      } else {
        instances_.push_back(inst);
        grid_.Insert(*inst);
      }
    }
    deactivated_.resize(kept);
  }
  if (toDeactivate > 0) {
    size_t kept = 0;
    for (CInstance* inst : instances_) {
      if (inst->Deactivated) {
        deactivated_.push_back(inst);
        grid_.Remove(*inst);
      } else {
        instances_[kept++] = inst;
      }
    }
    instances_.resize(kept);
  }
  RebuildObjectLists();
}

// The id counter and the parent lookup survive, so instances created afterwards do not start again
// from the first id.
void CInstanceDirectory::Clear() {
  for (CInstance* inst : instances_) delete inst;
  for (CInstance* inst : deactivated_) delete inst;
  instances_.clear();
  deactivated_.clear();
  byId_.clear();
  grid_.Clear();
  objects_.clear();
  family_.clear();
}

}  // namespace vorlan
