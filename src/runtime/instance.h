#pragma once
// Instances of objects and the directory through which code finds them.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "code/value.h"
#include "code/variables.h"
#include "runtime/collision_grid.h"

namespace vorlan {

class CSprite;
class Runner;
class CCollisionGrid;

inline constexpr int32_t kFirstInstanceId = 100000;
inline constexpr int32_t kAlarmCount = 12;
// The bounding box of an instance without a mask sprite: it touches nothing
// and lies in no region.
inline constexpr int32_t kNoBoundingBox = -100000;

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
  // Beside the flags above, so that sorting and the draw pass, which skip
  // most instances, read one cache line of each.
  bool visible = true;
  double depth = 0;

  // Values of built-in instance variables that no field backs yet, by the
  // slot the variable table gives them; filled from the table's defaults on
  // first use.
  std::vector<RValue> plainBuiltins;

  int32_t sprite_index = -1;
  double image_index = 0;
  double image_speed = 1;
  double image_xscale = 1;
  double image_yscale = 1;
  double image_angle = 0;
  double image_alpha = 1;
  int32_t image_blend = 16777215;
  int32_t mask_index = -1;
  double x = 0, y = 0;
  double xstart = 0, ystart = 0;
  double xprevious = 0, yprevious = 0;
  double direction = 0;
  double speed = 0;
  double friction = 0;
  double gravity_direction = 270;
  double gravity = 0;
  double hspeed = 0, vspeed = 0;
  int32_t bbox_left = kNoBoundingBox, bbox_top = kNoBoundingBox;
  int32_t bbox_right = kNoBoundingBox, bbox_bottom = kNoBoundingBox;
  bool solid = false;
  bool persistent = false;
  std::array<int32_t, kAlarmCount> alarm{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int32_t path_index = -1;
  double path_position = 0;
  double path_positionprevious = 0;
  double path_speed = 0;
  double path_scale = 1;
  double path_orientation = 0;
  int32_t path_endaction = 0;
  double PathOriginX = 0, PathOriginY = 0;
  int32_t timeline_index = -1;
  double timeline_position = 0;
  double timeline_speed = 1;
  bool timeline_running = false;
  bool timeline_loop = false;
  std::string CreationCode;

  // Field operations that keep the derived values right.
  // Object index, sprite, mask, depth and flags from the object (only the
  // index when the object does not exist).
  void SetObject(int32_t object);
  void SetPosition(double nx, double ny);
  void SetSprite(int32_t sprite);
  void SetMask(int32_t mask);
  void SetXScale(double v);
  void SetYScale(double v);
  void SetAngle(double v);
  void SetSpeed(double v);
  void SetDirection(double d);
  void SetHspeed(double v);
  void SetVspeed(double v);
  void AddMotion(double dir, double len);
  // Also tells the room's collision grid where the instance now is.
  void ComputeBoundingBox();
  // Once per step: friction, then gravity.
  void ApplyFrictionGravity();
  // Once per step; true when the animation wrapped past its last image
  // (the caller performs the animation end event).
  bool AdvanceAnimation();
  // Alarm i, -1 outside 0..11.
  int32_t Alarm(int32_t i) const { return i >= 0 && i < kAlarmCount ? alarm[i] : -1; }
  // The sprite collisions use (mask, else sprite), or null.
  const CSprite* MaskSprite() const;
  const CSprite* Sprite() const;
  // Whether the sprite or the mask names an existing sprite.
  bool HasShape() const;

  // Bookkeeping of the running room's lists, not state of the instance
  // (never copied). listIndex is the place in Instances (list order, valid
  // while active); grid is where the collision grid keeps the instance.
  struct GridSlot {
    int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // cell range registered
    bool registered = false;
    bool oversize = false;
    uint32_t stamp = 0;  // last query that visited the instance
  };
  int32_t listIndex = 0;
  GridSlot grid;
  CCollisionGrid* gridOwner = nullptr;

 private:
  void ComputeBox();
  void DirectionSpeedFromComponents();
  void ComponentsFromDirectionSpeed();

  Runner* runner_;
};

// Every field of the source (id, flags, alarms, path and time-line state
// included) and a deep copy of its variables. The target's place in the
// lists is not changed; callers fix up the id and object lists.
void CopyInstance(CInstance& target, const CInstance& source);

// The running room's instances: creation order, per-object lists and
// lookup by id. Owns its instances.
class CInstanceDirectory {
 public:
  explicit CInstanceDirectory(Runner& runner) : runner_(runner) {}
  ~CInstanceDirectory();

  // Creates an instance with the next id and appends it to every list.
  // Ids never wrap: once the last one is given out (IdsLeft false) the
  // instance gets the placeholder id 0, for callers that give it an old id
  // at once; every other caller asks IdsLeft first.
  CInstance& Create(int32_t objectIndex);
  bool IdsLeft() const { return lastInstanceId_ < kLastInstanceId; }
  static constexpr int32_t kLastInstanceId = 2147483647;
  // Appends an instance with a given id (instances placed in a room, or the
  // replacement that keeps an old id); a live instance with the same id
  // stops being found by id.
  CInstance& Add(int32_t id, int32_t objectIndex);
  // Gives an instance another id (a copy or replacement that keeps the id
  // of its source); the instance is then the one found under that id.
  void ChangeId(CInstance& inst, int32_t id);

  int32_t LastInstanceId() const { return lastInstanceId_; }
  // Ids below 100000 name objects, so the counter never lets new ids fall
  // there, whatever the game data says.
  void SetLastInstanceId(int32_t id) { lastInstanceId_ = id < kFirstInstanceId - 1 ? kFirstInstanceId - 1 : id; }

  // The instance with that id in any state (deactivated ones too), or null.
  CInstance* Find(int32_t id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
  }
  // The instance with that id when it is neither destroyed nor deactivated.
  CInstance* FindActive(int32_t id) const {
    CInstance* inst = Find(id);
    return inst != nullptr && inst->Active() ? inst : nullptr;
  }

  // The active instances in creation order (destroyed ones until
  // RemoveDestroyed).
  const std::vector<CInstance*>& Instances() const { return instances_; }
  // Deactivated instances in the order they were deactivated.
  const std::vector<CInstance*>& DeactivatedInstances() const { return deactivated_; }
  // The active instances of exactly that object, in list order.
  const std::vector<CInstance*>& ObjectInstances(int32_t objectIndex) const;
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
  // Deepest first, equal depths keeping their order: the order the room is
  // drawn in, which later walks of the list see too.
  void SortByDepth();
  // Moves instances whose Deactivated flag disagrees with the list they are
  // in: reactivated ones to the end of Instances, then newly deactivated
  // ones to the end of DeactivatedInstances.
  void UpdateActivation();
  void Clear();
  void RebuildObjectLists();

  // Where the active instances are, for collision candidates.
  CCollisionGrid& Grid() { return grid_; }
  // Changes whenever the lists are rebuilt (list positions may change).
  uint32_t ListGeneration() const { return listGeneration_; }

 private:
  void AddToLists(CInstance* inst);
  void Forget(CInstance* inst);

  Runner& runner_;
  std::vector<CInstance*> instances_;
  std::vector<CInstance*> deactivated_;
  std::vector<std::vector<CInstance*>> objects_;
  std::vector<std::vector<CInstance*>> family_;
  std::unordered_map<int32_t, CInstance*> byId_;
  std::function<int32_t(int32_t)> parentOf_;
  int32_t lastInstanceId_ = kFirstInstanceId;
  CCollisionGrid grid_;
  uint32_t listGeneration_ = 0;
};

}  // namespace vorlan
