// object_* built-in functions. Events may be cleared, and objects deleted,
// by the very actions they run: the action lists are retired first, so the
// lists that run them stop and the actions outlive them.
#include "resources/resource_function_support.h"
#include "runtime/event_system.h"

namespace vorlan::resfn {

namespace {

using Args = const RValue*;

// Null covers both a missing game and an index without an object, so callers need a single test.
CObject* Object(CInstance& self, const RValue& index) {
  GameData* game = Game(self);
  return game != nullptr ? game->Objects.Get(Int64(index)) : nullptr;
}

// Without a game the result is left as the caller set it.
void F_object_exists(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  if (GameData* g = Game(self)) ExistsResult(g->Objects, a[0], r);
}
void F_object_name(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  if (GameData* g = Game(self))
    NameResult(g->Objects, a[0], r);
  else
    r.SetString("<undefined>");
}

// The field reader is a template argument, so each instantiation is a plain function that fits the
// function table. A missing object gives -1, the same value a sprite, mask or parent index has
// when none is set.
template <int32_t (*Field)(const CObject&)>
void Getter(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  const CObject* o = Object(self, a[0]);
  r.SetReal(o != nullptr ? Field(*o) : -1);
}
int32_t SpriteOf(const CObject& o) { return o.SpriteIndex; }
int32_t SolidOf(const CObject& o) { return o.Solid ? 1 : 0; }
int32_t VisibleOf(const CObject& o) { return o.Visible ? 1 : 0; }
int32_t DepthOf(const CObject& o) { return o.Depth; }
int32_t PersistentOf(const CObject& o) { return o.Persistent ? 1 : 0; }
int32_t MaskOf(const CObject& o) { return o.MaskIndex; }
int32_t ParentOf(const CObject& o) { return o.ParentIndex; }

// Three results are possible: -1 when the object does not exist, 1 for an ancestor and 0
// otherwise. Existence is tested on the 64-bit index before it is narrowed for IsAncestor.
void F_object_is_ancestor(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  GameData* game = Game(self);
  const int64_t object = Int64(a[0]);
  if (game == nullptr || !game->Objects.Exists(object)) return r.SetReal(-1);
  r.SetReal(IsAncestor(game->Objects, static_cast<int32_t>(object), Int(a[1])) ? 1 : 0);
}

// A missing object is ignored without an error. Only the field changes here; the event and object
// lists are not rebuilt, unlike after a change of parent or events.
template <void (*Set)(CObject&, const RValue&)>
void Setter(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  if (CObject* o = Object(self, a[0])) Set(*o, a[1]);
}
void SetSprite(CObject& o, const RValue& v) { o.SpriteIndex = Int(v); }
void SetSolid(CObject& o, const RValue& v) { o.Solid = Flag(v); }
void SetVisible(CObject& o, const RValue& v) { o.Visible = Flag(v); }
void SetDepth(CObject& o, const RValue& v) { o.Depth = Int(v); }
void SetPersistent(CObject& o, const RValue& v) { o.Persistent = Flag(v); }
void SetMask(CObject& o, const RValue& v) { o.MaskIndex = Int(v); }

void F_object_set_parent(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  GameData* game = Game(self);
  // A non-null object implies a non-null game, so game is used below without a test of its own.
  CObject* o = Object(self, a[0]);
  if (o == nullptr) return;
  const int32_t index = Int(a[0]);
  const int64_t parent = Int64(a[1]);
  // Any negative value means no parent and is stored as -1.
  if (parent < 0) {
    o->ParentIndex = -1;
  } else {
    if (!game->Objects.Exists(parent)) return Error(self, "Setting a non-existing parent.");
    // The walk starts from the new parent. If 2 has parent 1 and 1 has parent 0, giving 0 the
    // parent 2 finds 0 among the ancestors of 2 and is refused. The equality test is needed
    // because IsAncestor does not compare the starting object. A refused call leaves the old
    // parent in place and skips the rebuilds.
    if (parent == index || IsAncestor(game->Objects, static_cast<int32_t>(parent), index))
      return Error(self, "Creating a cycle in the parent relation.");
    o->ParentIndex = static_cast<int32_t>(parent);
  }
  // Inherited events and the family lists of the running room follow.
  self.runner().Events().BuildEventLists();
  self.runner().Instances().RebuildObjectLists();
}

void F_object_add(CInstance& self, CInstance&, int32_t, RValue& r, Args) {
  if (GameData* g = Game(self)) r.SetReal(g->Objects.Add());
}

// The order matters: the events are retired while the object still owns them, then the object is
// deleted, then the lists are rebuilt from a table that no longer has it. The pointer o must not
// be used after the Delete call.
void F_object_delete(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  CObject* o = Object(self, a[0]);
  if (o == nullptr) return Error(self, "Trying to delete non-existing object.");
  CActionRunner& actions = self.runner().Events().Actions();
  for (auto& kind : o->Events)
    for (auto& [number, event] : kind) actions.Retire(event);
  Game(self)->Objects.Delete(Int64(a[0]));
  // Instances of the deleted object stay; with the lists rebuilt, no event
  // is looked up for an object that is gone.
  self.runner().Events().BuildEventLists();
  r.SetReal(1);
}

void F_object_event_clear(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  CObject* o = Object(self, a[0]);
  if (o == nullptr) return;
  // GetActiveEvent is used so that clearing an event that was never defined does not create an
  // empty one, and returns before any rebuild.
  CEvent* event = o->GetActiveEvent(Int(a[1]), Int(a[2]));
  if (event == nullptr) return;
  self.runner().Events().Actions().Retire(*event);
  self.runner().Events().BuildEventLists();
}

void F_object_event_add(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  CObject* o = Object(self, a[0]);
  if (o == nullptr) return;
  const int32_t kind = Int(a[1]), number = Int(a[2]);
  // GetEvent creates the event when the object has none yet, and is null only for an invalid kind
  // or a negative number. Existing actions are kept, since the new one is added to the same event.
  CEvent* event = o->GetEvent(kind, number);
  if (event == nullptr) return;
  CAction& action = AddCodeAction(*event, a[3].StdString());
  // The last argument is the position of the action just added: an event that had two actions now
  // counts three, so the position is 2. It has to be taken after AddCodeAction.
  CompileAddedAction(self, action, kind, Int(a[0]), number, event->ActionCount() - 1);
  // An event that was empty until now has become active, and may also be inherited by children, so
  // the lists are built anew.
  self.runner().Events().BuildEventLists();
}

// The number in each entry matches how many arguments the function reads: object_event_add reads
// a[0] to a[3] and has 4. Keep them in step, since the functions index their arguments without
// checking. Two names may share one function, as object_name and object_get_name do.
const FunctionTableEntry kTable[] = {
    {"object_name", F_object_name, 1},
    {"object_exists", F_object_exists, 1},
    {"object_get_name", F_object_name, 1},
    {"object_get_sprite", Getter<SpriteOf>, 1},
    {"object_get_solid", Getter<SolidOf>, 1},
    {"object_get_visible", Getter<VisibleOf>, 1},
    {"object_get_depth", Getter<DepthOf>, 1},
    {"object_get_persistent", Getter<PersistentOf>, 1},
    {"object_get_mask", Getter<MaskOf>, 1},
    {"object_get_parent", Getter<ParentOf>, 1},
    {"object_is_ancestor", F_object_is_ancestor, 2},
    {"object_set_sprite", Setter<SetSprite>, 2},
    {"object_set_solid", Setter<SetSolid>, 2},
    {"object_set_visible", Setter<SetVisible>, 2},
    {"object_set_depth", Setter<SetDepth>, 2},
    {"object_set_persistent", Setter<SetPersistent>, 2},
    {"object_set_mask", Setter<SetMask>, 2},
    {"object_set_parent", F_object_set_parent, 2},
    {"object_add", F_object_add, 0},
    {"object_delete", F_object_delete, 1},
    {"object_event_clear", F_object_event_clear, 3},
    {"object_event_add", F_object_event_add, 4},
};

}  // namespace

// The table has static storage, so the returned pointer stays valid for the whole run.
const FunctionTableEntry* ObjectFunctions(size_t& count) {
  count = std::size(kTable);
  return kTable;
}

}  // namespace vorlan::resfn
