#pragma once
// Creating, copying, changing and destroying instances in the running room.
#include <cstdint>

namespace vorlan {

class CInstance;
class Runner;

// A new instance of the object at the position with the next id, its
// fields at their creation values, in every list. Performs no event.
// Callers that keep the new id ask NewIdLeft first.
CInstance& CreateInstance(Runner& runner, int32_t object, double x, double y);

// Whether another instance id can be given out; false after reporting that
// none is left (ids never wrap to negative numbers).
bool NewIdLeft(Runner& runner);

// CreateInstance and then the create event, at once. Null (after reporting
// it) when the object does not exist or no id is left.
CInstance* InstanceCreate(Runner& runner, int32_t object, double x, double y);

// The destroy event, then the instance is marked destroyed; it leaves the
// lists after the phase of the step that destroyed it.
void InstanceDestroy(Runner& runner, CInstance& inst);

// Replaces the instance by one of another object that keeps its id, fields
// and variables; with `perform`, the old one's destroy event runs first and
// the new one's create event last. Null (after reporting it) when the
// object does not exist.
CInstance* InstanceChange(Runner& runner, CInstance& inst, int32_t object, bool perform);

// A copy of the instance with a new id; with `perform`, the copy's create
// event. Null (after reporting it) when no id is left.
CInstance* InstanceCopy(Runner& runner, CInstance& source, bool perform);

// Whether an instance lies outside the region (left, top, width, height):
// by its bounding box when it has a shape, else by its position.
bool OutsideRegion(const CInstance& inst, double left, double top, double width, double height);

}  // namespace vorlan
