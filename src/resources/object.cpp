/*
 * Stores and looks up the events of object templates and saves or loads them as records. An object
 * keeps a sparse map of events per kind, and lookups count an event only while it has actions.
 * Inheritance is not copied into the child: each query walks parent indices through the object
 * table at call time, so a changed parent takes effect on the next query. These walks are bounded
 * by the table size, while the cycle search is the check that finds chains which never end.
 */
#include "resources/object.h"

#include <vector>

namespace vorlan {

namespace {

// Guards the array index into Events, which has no bounds check of its own.
bool ValidKind(int32_t kind) { return kind >= 0 && kind < event_kind::kCount; }

// The parent of an existing object when that parent exists, else -1.
int32_t ExistingParent(const ObjectTable& objects, int32_t object) {
  const CObject* o = objects.Get(object);
  if (!o || !objects.Exists(o->ParentIndex)) return -1;
  return o->ParentIndex;
}

// Calls visit for the object and each existing ancestor, nearest first,
// until visit returns true. Chains are acyclic once loaded; the bound keeps
// a walk finite even if some caller broke that.
template <typename Visit>
bool WalkChain(const ObjectTable& objects, int32_t object, Visit visit) {
  // At most Count() + 1 visits are made, enough for the longest chain without a repeat.
  int32_t steps = objects.Count();
  for (int32_t o = objects.Exists(object) ? object : -1; o >= 0 && steps-- >= 0; o = ExistingParent(objects, o))
    if (visit(o)) return true;
  return false;
}

}  // namespace

CEvent* CObject::GetEvent(int32_t kind, int32_t number) {
  if (!ValidKind(kind) || number < 0) return nullptr;
  // The map inserts an empty event here, so callers that only want to look should use
  // GetActiveEvent.
  return &Events[kind][number];
}

CEvent* CObject::GetActiveEvent(int32_t kind, int32_t number) {
  return const_cast<CEvent*>(static_cast<const CObject*>(this)->GetActiveEvent(kind, number));
}

const CEvent* CObject::GetActiveEvent(int32_t kind, int32_t number) const {
  if (!ValidKind(kind)) return nullptr;
  // Uses find rather than [], so a lookup adds nothing to the map.
  auto it = Events[kind].find(number);
  if (it == Events[kind].end() || it->second.Actions.empty()) return nullptr;
  return &it->second;
}

bool CObject::HasEventOfKind(int32_t kind) const {
  if (!ValidKind(kind)) return false;
  for (const auto& [number, event] : Events[kind])
    if (!event.Actions.empty()) return true;
  return false;
}

bool ReadObject(CStream& s, CObject& o) {
  if (s.ReadInteger() != kObjectRecordVersion) return false;
  o.SpriteIndex = s.ReadInteger();
  o.Solid = s.ReadBoolean();
  o.Visible = s.ReadBoolean();
  o.Depth = s.ReadInteger();
  o.Persistent = s.ReadBoolean();
  o.ParentIndex = s.ReadInteger();
  o.MaskIndex = s.ReadInteger();
  int32_t last_kind = s.ReadInteger();
  // Checked before the loop, so GetEvent below gets a valid kind and a non-negative number and its
  // result can be dereferenced. A negative last kind reads no events at all.
  if (last_kind > event_kind::kLast) return false;
  for (int32_t kind = 0; kind <= last_kind; ++kind) {
    // Each turn reads at least one integer, so data that never ends the
    // list runs out and stops the read.
    for (;;) {
      int32_t number = s.ReadInteger();
      if (number < 0) break;
      if (!ReadEvent(s, *o.GetEvent(kind, number))) return false;
    }
  }
  return true;
}

void WriteObject(CStream& s, const CObject& o) {
  s.WriteInteger(kObjectRecordVersion);
  s.WriteInteger(o.SpriteIndex);
  s.WriteBoolean(o.Solid);
  s.WriteBoolean(o.Visible);
  s.WriteInteger(o.Depth);
  s.WriteBoolean(o.Persistent);
  s.WriteInteger(o.ParentIndex);
  s.WriteInteger(o.MaskIndex);
  // The reader expects one list for each kind from 0 to this value, so a kind without events still
  // gets its closing -1.
  s.WriteInteger(event_kind::kLast);
  for (const auto& events : o.Events) {
    for (const auto& [number, event] : events) {
      s.WriteInteger(number);
      WriteEvent(s, event);
    }
    s.WriteInteger(-1);
  }
}

bool HasEventOfKindInherited(const ObjectTable& objects, int32_t object, int32_t kind) {
  return WalkChain(objects, object, [&](int32_t o) { return objects.Get(o)->HasEventOfKind(kind); });
}

bool IsAncestor(const ObjectTable& objects, int32_t object, int32_t index) {
  const CObject* o = objects.Get(object);
  // The parent index is compared before it is looked up, so it matches even when that parent no
  // longer exists. The object itself is not compared first, which is why F_object_set_parent tests
  // equality separately.
  for (int32_t steps = objects.Count(); o && steps-- >= 0; o = objects.Get(o->ParentIndex))
    if (o->ParentIndex == index) return true;
  return false;
}

const CEvent* FindEvent(const ObjectTable& objects, int32_t object, int32_t kind, int32_t number,
                        int32_t* found_at) {
  const CEvent* found = nullptr;
  auto look_for = [&](int32_t wanted) {
    return WalkChain(objects, object, [&](int32_t o) {
      found = objects.Get(o)->GetActiveEvent(kind, wanted);
      if (found && found_at) *found_at = o;
      return found != nullptr;
    });
  };
  // The exact number is tried along the whole chain before any ancestor of the other object. An
  // inherited collision event with object 5 thus wins over the object's own event with the parent
  // of 5.
  if (look_for(number)) return found;
  if (kind == event_kind::kCollision && objects.Exists(number)) {
    int32_t steps = objects.Count();
    for (int32_t d = ExistingParent(objects, number); d >= 0 && steps-- >= 0; d = ExistingParent(objects, d))
      if (look_for(d)) return found;
  }
  return nullptr;
}

int32_t FindParentCycle(const ObjectTable& objects) {
  // 0 not visited, 1 on the chain being walked, 2 known to end.
  std::vector<uint8_t> state(static_cast<size_t>(objects.Count()), 0);
  std::vector<int32_t> chain;
  for (int32_t start = 0; start < objects.Count(); ++start) {
    chain.clear();
    int32_t o = start;
    // With parents 0 to 1, 1 to 2 and 2 to 1, starting at 0 marks all three and stops at 1, still
    // in state 1, so 1 is returned. Object 0 only leads into the loop and is not reported.
    while (objects.Exists(o) && state[static_cast<size_t>(o)] == 0) {
      state[static_cast<size_t>(o)] = 1;
      chain.push_back(o);
      o = objects.Get(o)->ParentIndex;
    }
    if (objects.Exists(o) && state[static_cast<size_t>(o)] == 1) return o;
    // Later starts stop as soon as they reach one of these, so each object is walked once in
    // total.
    for (int32_t c : chain) state[static_cast<size_t>(c)] = 2;
  }
  return -1;
}

}  // namespace vorlan
