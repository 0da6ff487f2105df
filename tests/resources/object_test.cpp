// Objects: event lookup through parents and collision partners, parent
// cycles, and the object, event and action records.
#include <gtest/gtest.h>

#include <functional>

#include "resources/object.h"

namespace vorlan {
namespace {

// GetEvent makes the event when it is not there yet, so this both creates it and gives it one
// action, which is what lets GetActiveEvent and FindEvent see it. The kind and number must be
// valid, since GetEvent returns null for a kind outside 0 to 11 or a negative number and the
// result is dereferenced here.
void AddAction(CObject& o, int32_t kind, int32_t number) { AddCodeAction(*o.GetEvent(kind, number), "x = 1"); }

// 0 grand: create, collision with 3
// 1 parent (of 2, child of 0): step, collision with 8
// 2 child: alarm 3; alarm 1 exists but is empty; collisions with 7 and 3
// 3 solid; 4 wall (parent 3); 7 brick (parent 4); 8 plank (parent 3);
// 9 chip (parent 7); 5 an empty slot; 6 orphan whose parent is slot 5
ObjectTable Family() {
  ObjectTable t("object");
  // All ten slots are added before slot 5 is deleted, so that objects 6 to 9 keep the indices the
  // cases name.
  for (int i = 0; i < 10; ++i) t.Add();
  t.Delete(5);
  AddAction(*t.Get(0), event_kind::kCreate, 0);
  AddAction(*t.Get(0), event_kind::kCollision, 3);
  t.Get(1)->ParentIndex = 0;
  AddAction(*t.Get(1), event_kind::kStep, 0);
  AddAction(*t.Get(1), event_kind::kCollision, 8);
  t.Get(2)->ParentIndex = 1;
  AddAction(*t.Get(2), event_kind::kAlarm, 3);
  // The returned event is left without an action on purpose: it sits in the object's map, yet a
  // lookup must treat it as missing.
  t.Get(2)->GetEvent(event_kind::kAlarm, 1);
  AddAction(*t.Get(2), event_kind::kCollision, 7);
  AddAction(*t.Get(2), event_kind::kCollision, 3);
  t.Get(4)->ParentIndex = 3;
  t.Get(7)->ParentIndex = 4;
  t.Get(8)->ParentIndex = 3;
  t.Get(9)->ParentIndex = 7;
  t.Get(6)->ParentIndex = 5;
  AddAction(*t.Get(6), event_kind::kDraw, 0);
  return t;
}

// For collisions the exact number is tried along the object's own parent chain first, and after
// that the other object is replaced by its parent and the chain is tried again. Object 2 against 8
// has its own handler for 3, the parent of 8, but parent 1 handles 8 exactly, so the event is
// found at 1. Object 2 against 9 finds no 9 anywhere, moves on to 7, the parent of 9, and stops
// there before reaching 3.
TEST(ObjectEvents, FindEventWalksParentsAndTheOtherObjectsAncestors) {
  struct Case {
    const char* what;
    int32_t object, kind, number;
    int32_t found_at;      // -1: none
    int32_t found_number;  // the number of the event found
  };
  const Case cases[] = {
      {"own event", 2, event_kind::kAlarm, 3, 2, 3},
      {"an empty event is not found", 2, event_kind::kAlarm, 1, -1, -1},
      {"a missing event is not found", 2, event_kind::kAlarm, 0, -1, -1},
      {"parent's event", 2, event_kind::kStep, 0, 1, 0},
      {"grandparent's event", 2, event_kind::kCreate, 0, 0, 0},
      {"not from a child", 1, event_kind::kAlarm, 3, -1, -1},
      {"own collision", 2, event_kind::kCollision, 7, 2, 7},
      {"collision with the other's parent", 2, event_kind::kCollision, 4, 2, 3},
      {"inherited collision with the other's parent", 1, event_kind::kCollision, 4, 0, 3},
      {"the other's nearest ancestor wins", 2, event_kind::kCollision, 9, 2, 7},
      {"an inherited exact match before the other's ancestors", 2, event_kind::kCollision, 8, 1, 8},
      {"collision with a missing object", 2, event_kind::kCollision, 5, -1, -1},
      {"collision with an object outside the table", 2, event_kind::kCollision, 99, -1, -1},
      {"a parent that is an empty slot ends the chain", 6, event_kind::kCreate, 0, -1, -1},
      {"own event beside an empty parent slot", 6, event_kind::kDraw, 0, 6, 0},
      {"missing object", 5, event_kind::kCreate, 0, -1, -1},
      {"object outside the table", -1, event_kind::kCreate, 0, -1, -1},
      {"kind above 11", 2, 12, 0, -1, -1},
      {"negative kind", 2, -1, 0, -1, -1},
  };
  ObjectTable t = Family();
  for (const Case& c : cases) {
    // No slot has the index -100, so a lookup that finds an event but forgets to report where
    // would fail the comparison below.
    int32_t at = -100;
    const CEvent* e = FindEvent(t, c.object, c.kind, c.number, &at);
    if (c.found_at < 0) {
      EXPECT_EQ(e, nullptr) << c.what;
    } else {
      ASSERT_NE(e, nullptr) << c.what;
      EXPECT_EQ(at, c.found_at) << c.what;
      // Pointers are compared, so the lookup has to return the very event stored in the table,
      // under the number it was found by and not the number asked for.
      EXPECT_EQ(e, t.Get(c.found_at)->GetActiveEvent(c.kind, c.found_number)) << c.what;
    }
  }
}

TEST(ObjectEvents, InheritanceQueries) {
  ObjectTable t = Family();
  EXPECT_TRUE(HasEventOfKindInherited(t, 2, event_kind::kCreate));
  EXPECT_TRUE(HasEventOfKindInherited(t, 2, event_kind::kAlarm));
  // The walk goes towards parents and not children: the alarm of object 2 is invisible from its
  // grandparent 0.
  EXPECT_FALSE(HasEventOfKindInherited(t, 0, event_kind::kAlarm));
  EXPECT_FALSE(HasEventOfKindInherited(t, 2, event_kind::kDraw));
  EXPECT_FALSE(HasEventOfKindInherited(t, 5, event_kind::kCreate));
  // The member function looks at the object alone. Step belongs to parent 1, so object 2 answers
  // no here, although the inherited query would find it.
  EXPECT_FALSE(t.Get(2)->HasEventOfKind(event_kind::kStep));
  EXPECT_FALSE(t.Get(2)->HasEventOfKind(12));

  EXPECT_TRUE(IsAncestor(t, 2, 1));
  EXPECT_TRUE(IsAncestor(t, 2, 0));
  EXPECT_FALSE(IsAncestor(t, 2, 2)) << "an object is not its own ancestor";
  EXPECT_FALSE(IsAncestor(t, 0, 2));
  EXPECT_FALSE(IsAncestor(t, 9, 0));
  EXPECT_TRUE(IsAncestor(t, 9, 3));
  EXPECT_TRUE(IsAncestor(t, 6, 5)) << "the parent index counts even when it names no object";
  EXPECT_FALSE(IsAncestor(t, 5, 0));
}

TEST(ObjectEvents, GetEventMakesOnlyTheEventAskedFor) {
  CObject o;
  EXPECT_EQ(o.GetEvent(12, 0), nullptr);
  EXPECT_EQ(o.GetEvent(-1, 0), nullptr);
  EXPECT_EQ(o.GetEvent(event_kind::kAlarm, -1), nullptr);
  // Events are kept by number in a map and not in an array as long as the highest number, so an
  // event numbered two billion costs one entry. The size check below holds that down.
  CEvent* far = o.GetEvent(event_kind::kOther, 2000000000);
  ASSERT_NE(far, nullptr);
  EXPECT_EQ(o.GetEvent(event_kind::kOther, 2000000000), far);
  EXPECT_EQ(o.Events[event_kind::kOther].size(), 1u);
  EXPECT_EQ(o.GetActiveEvent(event_kind::kOther, 2000000000), nullptr);
  AddCodeAction(*far, "a = 1");
  EXPECT_EQ(o.GetActiveEvent(event_kind::kOther, 2000000000), far);
}

// A parent list such as {-1, 3, 1, 2, 1} has the loop 1 to 3 to 2 and back to 1, with object 4
// leading into it from outside. A parent that is an empty slot or lies outside the table ends the
// chain and makes no loop.
TEST(ObjectParents, CyclesAreFound) {
  struct Case {
    const char* what;
    std::vector<int32_t> parents;  // by object; -2 leaves the slot empty
    bool cycle;
  };
  const Case cases[] = {
      {"no parents", {-1, -1, -1}, false},
      {"a chain", {-1, 0, 1, 2}, false},
      {"itself", {-1, 1}, true},
      {"two", {1, 0}, true},
      {"three, entered from outside", {-1, 3, 1, 2, 1}, true},
      {"parent is an empty slot", {1, -2, 0}, false},
      {"parent outside the table", {7, 0}, false},
  };
  for (const Case& c : cases) {
    ObjectTable t;
    for (size_t i = 0; i < c.parents.size(); ++i) {
      // The slot is added even when it is to be empty, because deleting it afterwards keeps the
      // index of each later object equal to its place in the list.
      t.Add();
      if (c.parents[i] == -2)
        t.Delete(static_cast<int64_t>(i));
      else
        t.Get(static_cast<int64_t>(i))->ParentIndex = c.parents[i];
    }
    int32_t found = FindParentCycle(t);
    // The test asks whether some object of a loop was reported, not which one, so FindParentCycle
    // may pick any starting point.
    EXPECT_EQ(found >= 0, c.cycle) << c.what;
    // Lookups stay finite even on a table that holds a cycle.
    EXPECT_EQ(FindEvent(t, 0, event_kind::kCreate, 0), nullptr) << c.what;
    // In the case "two", object 0 is itself on the loop 0 to 1 to 0, and since 99 never turns up
    // as a parent, the walk has neither a match nor a natural end.
    EXPECT_FALSE(IsAncestor(t, 0, 99)) << c.what;
  }
}

// An object record written field by field, with knobs to break it.
struct ObjectRecord {
  // The defaults describe a record that ReadObject accepts, so a test that alters one field knows
  // which field caused the refusal.
  int32_t version = 430;
  int32_t last_kind = 11;
  int32_t event_kind = 2;
  int32_t event_number = 3;
  int32_t event_version = 400;
  int32_t action_count = 1;      // as stored
  // Kept apart from action_count so that the stored count can promise more actions than follow.
  int32_t actions_written = 1;
  int32_t action_version = 440;
  int32_t argument_count = 2;
  int32_t kinds = 2;
  int32_t texts = 2;
  bool end_lists = true;

  std::vector<uint8_t> Bytes() const {
    CStream s;
    s.WriteInteger(version);
    // Read back in this order as sprite 4, solid, not visible, depth -7, one value no test
    // compares, parent -1 and mask 2.
    for (int32_t v : {4, 1, 0, -7, 0, -1, 2}) s.WriteInteger(v);  // sprite .. mask
    s.WriteInteger(last_kind);
    // The last kind is inclusive: 11 gives twelve lists, 4 gives five, and -1 gives none at all.
    for (int32_t k = 0; k <= last_kind; ++k) {
      if (k == event_kind) {
        s.WriteInteger(event_number);
        s.WriteInteger(event_version);
        s.WriteInteger(action_count);
        for (int32_t a = 0; a < actions_written; ++a) {
          s.WriteInteger(action_version);
          for (int32_t v : {1, 101, 0, 1, 0, 1, 1}) s.WriteInteger(v);  // library .. execute kind
          s.WriteString("action_move");
          s.WriteString("");
          s.WriteInteger(argument_count);
          s.WriteInteger(kinds);
          // At most eight values are written whatever the count says, so a count of 9 has to be
          // refused for itself.
          for (int32_t i = 0; i < kinds && i < 8; ++i) s.WriteInteger(i);
          s.WriteInteger(-1);  // applies to
          s.WriteBoolean(true);
          s.WriteInteger(texts);
          for (int32_t i = 0; i < texts && i < 8; ++i) s.WriteString("t" + std::to_string(i));
          s.WriteBoolean(false);
        }
      }
      // A list of events ends with -1 in the place of an event number, which is why a stored event
      // cannot have that number.
      if (end_lists) s.WriteInteger(-1);
    }
    return s.Bytes();
  }
};

TEST(ObjectRecord, ReadsTheStoredFields) {
  CStream s(ObjectRecord().Bytes());
  CObject o;
  ASSERT_TRUE(ReadObject(s, o));
  // Nothing may be left over, because a reader that stops early or late would begin the next
  // record in a stream at the wrong place.
  EXPECT_EQ(s.Remaining(), 0u);
  EXPECT_EQ(o.SpriteIndex, 4);
  EXPECT_TRUE(o.Solid);
  EXPECT_FALSE(o.Visible);
  EXPECT_EQ(o.Depth, -7);
  EXPECT_EQ(o.ParentIndex, -1);
  EXPECT_EQ(o.MaskIndex, 2);
  EXPECT_EQ(o.Events[event_kind::kAlarm].size(), 1u);
  const CEvent* e = o.GetActiveEvent(event_kind::kAlarm, 3);
  ASSERT_NE(e, nullptr);
  const CAction& a = *e->Actions[0];
  EXPECT_EQ(a.ActionId, 101);
  EXPECT_TRUE(a.MayBeRelative);
  EXPECT_EQ(a.FunctionName, "action_move");
  EXPECT_EQ(a.FunctionIndex, -1);
  EXPECT_EQ(a.ArgumentKinds[1], 1);
  EXPECT_EQ(a.ArgumentTexts[1], "t1");
  EXPECT_TRUE(a.Relative);
}

TEST(ObjectRecord, WriteThenReadGivesTheSameBytes) {
  CObject o;
  CStream s(ObjectRecord().Bytes());
  ASSERT_TRUE(ReadObject(s, o));
  AddCodeAction(*o.GetEvent(event_kind::kTrigger, 4), "b = 2");
  // Creates an event with no actions, to see that it survives storing.
  o.GetEvent(event_kind::kKeyPress, 65);
  CStream first;
  WriteObject(first, o);
  first.SetPosition(0);
  CObject back;
  ASSERT_TRUE(ReadObject(first, back));
  CStream second;
  WriteObject(second, back);
  EXPECT_EQ(first.Bytes(), second.Bytes());
  // Two writers that both dropped the event would still give equal bytes, so the object read back
  // is asked directly.
  EXPECT_EQ(back.Events[event_kind::kKeyPress].count(65), 1u) << "an empty stored event is kept";
}

TEST(ObjectRecord, RecordsThatCannotBeGenuineFail) {
  struct Case {
    const char* what;
    std::function<void(ObjectRecord&)> change;
    bool ok;
    bool runs_out = false;  // the data ends early: the stream throws
  };
  // Bad values make ReadObject return false, while data that ends too soon makes the stream throw.
  // With two actions counted and one written, the reader meets the list's closing -1 where the
  // second action's version should be, so it returns false. Without end marks, the single event is
  // taken as belonging to kind 0 and the next event number is past the end, so it throws.
  const Case cases[] = {
      {"unchanged", [](ObjectRecord&) {}, true},
      {"object version", [](ObjectRecord& r) { r.version = 431; }, false},
      {"last kind above 11", [](ObjectRecord& r) { r.last_kind = 12; }, false},
      {"no events at all", [](ObjectRecord& r) { r.last_kind = -1; }, true},
      {"fewer kinds", [](ObjectRecord& r) { r.last_kind = 4; }, true},
      {"event version", [](ObjectRecord& r) { r.event_version = 401; }, false},
      {"action version", [](ObjectRecord& r) { r.action_version = 439; }, false},
      {"argument count 9", [](ObjectRecord& r) { r.argument_count = 9; }, false},
      {"argument count -1", [](ObjectRecord& r) { r.argument_count = -1; }, false},
      {"argument count 8", [](ObjectRecord& r) { r.argument_count = 8; }, true},
      {"kind count 9", [](ObjectRecord& r) { r.kinds = 9; }, false},
      {"text count 9", [](ObjectRecord& r) { r.texts = 9; }, false},
      {"text count -2", [](ObjectRecord& r) { r.texts = -2; }, false},
      {"action count past the data", [](ObjectRecord& r) { r.action_count = 1 << 30; }, false},
      {"negative action count", [](ObjectRecord& r) { r.action_count = -1; }, false},
      {"huge event number", [](ObjectRecord& r) { r.event_number = 2147483647; }, true},
      {"list never ended", [](ObjectRecord& r) { r.end_lists = false; }, false, true},
      {"fewer actions than counted", [](ObjectRecord& r) { r.action_count = 2; }, false},
  };
  for (const Case& c : cases) {
    // A fresh record for each case keeps one change from leaking into the next.
    ObjectRecord r;
    c.change(r);
    CStream s(r.Bytes());
    CObject o;
    if (c.runs_out) {
      EXPECT_THROW(ReadObject(s, o), StreamReadError) << c.what;
    } else {
      EXPECT_EQ(ReadObject(s, o), c.ok) << c.what;
    }
  }
}

}  // namespace
}  // namespace vorlan
