#pragma once
// Objects: the templates of instances, with their events and the parent
// from which they inherit events.
#include <array>
#include <cstdint>
#include <map>

#include "gamedata/resource_table.h"
#include "gamedata/stream.h"
#include "resources/action.h"
#include "resources/event_name.h"

namespace vorlan {

inline constexpr int32_t kObjectRecordVersion = 430;

class CObject {
 public:
  int32_t SpriteIndex = -1;
  bool Solid = false;
  bool Visible = true;
  int32_t Depth = 0;
  bool Persistent = false;
  int32_t ParentIndex = -1;
  int32_t MaskIndex = -1;
  // One map per event kind, from event number to event. Sparse: asking for
  // event (k, n) makes that one event, however large n is, so a stored or
  // computed number cannot make billions of empty events. An event counts
  // for lookup only while it holds at least one action.
  std::array<std::map<int32_t, CEvent>, event_kind::kCount> Events;

  // The event, made empty when missing; null for a kind outside 0..11 or a
  // negative number.
  CEvent* GetEvent(int32_t kind, int32_t number);
  // The event only when it exists and holds at least one action.
  CEvent* GetActiveEvent(int32_t kind, int32_t number);
  const CEvent* GetActiveEvent(int32_t kind, int32_t number) const;
  bool HasEventOfKind(int32_t kind) const;
};

using ObjectTable = ResourceTable<CObject>;

// The object record of the game file. False for a version other than 430,
// a last event kind above 11, or an event that fails.
bool ReadObject(CStream& s, CObject& object);
void WriteObject(CStream& s, const CObject& object);

// HasEventOfKind on the object or up its parent chain.
bool HasEventOfKindInherited(const ObjectTable& objects, int32_t object, int32_t kind);
// True when `index` is the object's parent, grandparent, ... The walk stops
// at a parent index that names no existing object.
bool IsAncestor(const ObjectTable& objects, int32_t object, int32_t index);
// The event with inheritance: the object's own, else the nearest
// ancestor's; a collision event with an object is also found as a collision
// event with that object's ancestors. `found_at`, when given, receives the
// object whose event was found.
const CEvent* FindEvent(const ObjectTable& objects, int32_t object, int32_t kind, int32_t number,
                        int32_t* found_at = nullptr);
// An existing object whose parent chain comes back to it, or -1.
int32_t FindParentCycle(const ObjectTable& objects);

}  // namespace vorlan
