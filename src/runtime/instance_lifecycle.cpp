/*
 * Builds instances in the runner's directory and fires the create and destroy events around them.
 * Creating, copying and changing share one bare construction step, which gives an instance its id,
 * object, position and bounding box. Copying and changing then pour the old fields over the new
 * instance and repair the identity that the copy overwrote. Destroying and changing only flag the
 * old instance.
 */
#include "runtime/instance_lifecycle.h"

#include <string>

#include "gamedata/game_data.h"
#include "runtime/event_system.h"
#include "runtime/instance.h"
#include "runtime/runner.h"

namespace vorlan {

namespace {

bool ObjectExists(const Runner& runner, int32_t object) {
  return runner.Game() != nullptr && runner.Game()->Objects.Exists(object);
}

}  // namespace

CInstance& CreateInstance(Runner& runner, int32_t object, double x, double y) {
  CInstance& inst = runner.Instances().Create(object);
  inst.SetObject(object);
  inst.x = inst.xstart = inst.xprevious = x;
  inst.y = inst.ystart = inst.yprevious = y;
  // Comes after the object and the position are set, as the box depends on both.
  inst.ComputeBoundingBox();
  return inst;
}

bool NewIdLeft(Runner& runner) {
  if (runner.Instances().IdsLeft()) return true;
  runner.ShowRuntimeError("Cannot create another instance: every instance id has been used.", false);
  return false;
}

CInstance* InstanceCreate(Runner& runner, int32_t object, double x, double y) {
  if (!ObjectExists(runner, object)) {
    runner.ShowRuntimeError("Creating instance for non-existing object: " + std::to_string(object), false);
    return nullptr;
  }
  if (!NewIdLeft(runner)) return nullptr;
  CInstance& inst = CreateInstance(runner, object, x, y);
  runner.Events().PerformEvent(&inst, &inst, event_kind::kCreate, 0);
  return &inst;
}

void InstanceDestroy(Runner& runner, CInstance& inst) {
  runner.Events().PerformEvent(&inst, &inst, event_kind::kDestroy, 0);
  // Set after the event, so the destroy event still runs on an instance not marked destroyed.
  inst.Destroyed = true;
}

CInstance* InstanceChange(Runner& runner, CInstance& inst, int32_t object, bool perform) {
  if (!ObjectExists(runner, object)) {
    runner.ShowRuntimeError("Asking to change into non-existing object: " + std::to_string(object), false);
    return nullptr;
  }
  if (perform) runner.Events().PerformEvent(&inst, &inst, event_kind::kDestroy, 0);
  CInstance& changed = CreateInstance(runner, object, inst.x, inst.y);
  // Kept because CopyInstance overwrites the id, and ChangeId has to find the instance under the
  // id it was created with. That id is then given up for the old one.
  const int32_t newId = changed.id;
  CopyInstance(changed, inst);
  // The copy carries the old id; the directory learns it through ChangeId.
  changed.id = newId;
  runner.Instances().ChangeId(changed, inst.id);
  changed.SetObject(object);
  inst.Destroyed = true;
  if (perform) runner.Events().PerformEvent(&changed, &changed, event_kind::kCreate, 0);
  return &changed;
}

CInstance* InstanceCopy(Runner& runner, CInstance& source, bool perform) {
  if (!NewIdLeft(runner)) return nullptr;
  CInstance& copy = CreateInstance(runner, source.object_index, source.x, source.y);
  const int32_t newId = copy.id;
  const int32_t object = copy.object_index;
  CopyInstance(copy, source);
  copy.id = newId;
  // The copy sits in the lists of the object it was created for.
  copy.object_index = object;
  if (perform) runner.Events().PerformEvent(&copy, &copy, event_kind::kCreate, 0);
  return &copy;
}

bool OutsideRegion(const CInstance& inst, double left, double top, double width, double height) {
  // The comparisons are strict: a box that just touches the border is not outside. With left 0, a
  // bbox_right of 0 is still inside and -1 is outside.
  if (inst.HasShape())
    return inst.bbox_right < left || left + width < inst.bbox_left || inst.bbox_bottom < top ||
           top + height < inst.bbox_top;
  return inst.x < left || inst.x > left + width || inst.y < top || inst.y > top + height;
}

}  // namespace vorlan
