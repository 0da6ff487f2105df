#pragma once
// Instances of objects and the directory through which code finds them.
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "code/value.h"
#include "code/variables.h"

namespace vorlan {

class Runner;

inline constexpr int32_t kFirstInstanceId = 100000;

class CInstance {
 public:
  CInstance(Runner& runner, int32_t id, int32_t objectIndex)
      : id(id), object_index(objectIndex), runner_(&runner) {}
  CInstance(const CInstance&) = delete;
  CInstance& operator=(const CInstance&) = delete;

  Runner& runner() const { return *runner_; }
  bool Active() const { return !Destroyed && !Deactivated; }

  int32_t id;
  int32_t object_index;
  // The instance's own variables.
  CVariableList Locals;
  bool Destroyed = false;
  bool Deactivated = false;

  // Values of built-in instance variables that no field backs yet, by the
  // slot the variable table gives them; filled from the table's defaults on
  // first use.
  std::vector<RValue> plainBuiltins;

 private:
  Runner* runner_;
};

// The running room's instances: creation order, per-object lists and
// lookup by id. Owns its instances.
class CInstanceDirectory {
 public:
  explicit CInstanceDirectory(Runner& runner) : runner_(runner) {}
  ~CInstanceDirectory();

  // Creates an instance with the next id and appends it to every list.
  CInstance& Create(int32_t objectIndex);
  // Appends an instance with a given id (instances placed in a room, or the
  // replacement that keeps an old id); a live instance with the same id
  // stops being found by id.
  CInstance& Add(int32_t id, int32_t objectIndex);

  int32_t LastInstanceId() const { return lastInstanceId_; }
  void SetLastInstanceId(int32_t id) { lastInstanceId_ = id; }

  // The instance with that id in any state, or null.
  CInstance* Find(int32_t id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
  }
  // The instance with that id when it is neither destroyed nor deactivated.
  CInstance* FindActive(int32_t id) const {
    CInstance* inst = Find(id);
    return inst != nullptr && inst->Active() ? inst : nullptr;
  }

  // All instances in creation order (destroyed ones until RemoveDestroyed).
  const std::vector<CInstance*>& Instances() const { return instances_; }
  // The instances of the object and its descendants, in creation order.
  const std::vector<CInstance*>& FamilyInstances(int32_t objectIndex) const;
  // The first active instance of all (owner -3) or of an object, or null.
  CInstance* FirstActive(int32_t owner) const;
  // Appends the active instances of all (owner -3) or of an object to out,
  // as they are now; code that destroys or creates instances while it walks
  // the copy skips by Active() and never runs past its end.
  void Snapshot(int32_t owner, std::vector<CInstance*>& out) const;
  int32_t ActiveCount() const;

  // The parent chain of objects: parentOf(object) gives the parent or -1.
  void SetParentLookup(std::function<int32_t(int32_t)> parentOf);

  // Frees the destroyed instances and compacts the lists.
  void RemoveDestroyed();
  void Clear();
  void RebuildObjectLists();

 private:
  void AddToLists(CInstance* inst);

  Runner& runner_;
  std::vector<CInstance*> instances_;
  std::vector<std::vector<CInstance*>> family_;
  std::unordered_map<int32_t, CInstance*> byId_;
  std::function<int32_t(int32_t)> parentOf_;
  int32_t lastInstanceId_ = kFirstInstanceId;
};

}  // namespace vorlan
