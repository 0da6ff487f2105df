/*
 * Checks how script variables are stored, from single values up to the global store. Variables are
 * found by numeric id and array index, and a list can be written to a stream and read back. The
 * global store adds a flag per id that marks a variable as global, and names receive their ids
 * from a separate table. String values share their bytes until one of them is appended to.
 */
#include "code/variables.h"

#include <gtest/gtest.h>

#include "code/value.h"
#include "gamedata/stream.h"

namespace vorlan {
namespace {

constexpr int32_t kA = 100000;
constexpr int32_t kB = 100001;

// Leaves *out untouched when the read fails, so callers preset it or check the result first.
// Real() gives 0 for a string, so this helper suits numbers only.
bool Read(const CVariableList& list, int32_t id, int32_t index, double* out = nullptr,
          bool asZero = false) {
  RValue v;
  bool ok = list.GetValue(id, index, v, asZero);
  if (ok && out != nullptr) *out = v.Real();
  return ok;
}

TEST(CVariableList, ArraysGrowByRowAndElement) {
  CVariableList list;
  // Writing element 3 of a new array also creates elements 0 to 2 as zeros, but nothing beyond 3.
  list.SetValue(kA, 3, RValue(7.0));
  double v = -1;
  EXPECT_TRUE(Read(list, kA, 0, &v));
  EXPECT_EQ(v, 0.0);
  EXPECT_TRUE(Read(list, kA, 1, &v));
  EXPECT_EQ(v, 0.0);
  EXPECT_TRUE(Read(list, kA, 3, &v));
  EXPECT_EQ(v, 7.0);
  EXPECT_FALSE(Read(list, kA, 4));
  EXPECT_TRUE(Read(list, kA, 4, &v, true));
  EXPECT_EQ(v, 0.0);

  // An index is a row times kArrayRowLength plus an element, so this is element 3 of row 2. Zeros
  // fill only that row up to the element; the rows before it stay empty.
  list.SetValue(kB, 2 * kArrayRowLength + 3, RValue(1.0));
  EXPECT_FALSE(Read(list, kB, kArrayRowLength));  // row 1 exists but is empty
  EXPECT_FALSE(Read(list, kB, 3));                // row 0 is empty
  EXPECT_TRUE(Read(list, kB, 2 * kArrayRowLength + 2, &v));
  EXPECT_FALSE(Read(list, kB, -1));
  EXPECT_FALSE(Read(list, kB, -kArrayRowLength));
  EXPECT_FALSE(Read(list, 100002, 0));
  // The failed read of id 100002 above must not have created a variable.
  EXPECT_EQ(list.Count(), 2);
}

TEST(CVariableList, DeclareAssignAndClear) {
  CVariableList list;
  list.Declare(kA);
  list.SetValue(kA, 0, RValue(5.0));
  // Declaring an existing variable again must keep its value.
  list.Declare(kA);
  double v;
  ASSERT_TRUE(Read(list, kA, 0, &v));
  EXPECT_EQ(v, 5.0);
  CVariableList copy;
  copy.Assign(list);
  list.SetValue(kA, 0, RValue(6.0));
  ASSERT_TRUE(Read(copy, kA, 0, &v));
  EXPECT_EQ(v, 5.0);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(CVariableList, StreamRoundTripAndVersion) {
  CVariableList list;
  list.SetValue(kA, 0, RValue::String("text"));
  list.SetValue(kA, kArrayRowLength + 2, RValue(2.5));
  list.SetValue(kB, 1, RValue(-1.0));
  CStream stream;
  list.WriteTo(stream);
  stream.SetPosition(0);
  CVariableList back;
  back.ReadFrom(stream);
  ASSERT_EQ(back.Count(), 2);
  RValue v;
  ASSERT_TRUE(back.GetValue(kA, 0, v, false));
  EXPECT_EQ(v.Str(), "text");
  ASSERT_TRUE(back.GetValue(kA, kArrayRowLength + 2, v, false));
  EXPECT_EQ(v.Real(), 2.5);
  ASSERT_TRUE(back.GetValue(kB, 1, v, false));
  EXPECT_EQ(v.Real(), -1.0);
  // The reader has to consume exactly what the writer produced, or data stored after the list
  // would be read from the wrong place.
  EXPECT_EQ(stream.Remaining(), 0u);

  CStream wrong;
  wrong.WriteInteger(441);
  wrong.WriteInteger(1);
  wrong.SetPosition(0);
  // A different leading number is not an exception: the list ends up empty, and the two variables
  // that back held are gone.
  back.ReadFrom(wrong);
  EXPECT_EQ(back.Count(), 0);
}

TEST(CVariableList, TruncatedOrHugeCountsFailBeforeAllocating) {
  CStream stream;
  stream.WriteInteger(440);
  stream.WriteInteger(1000000000);
  stream.SetPosition(0);
  CVariableList list;
  EXPECT_THROW(list.ReadFrom(stream), StreamReadError);
  EXPECT_EQ(list.Count(), 0);
}

TEST(GlobalStore, GlobalVarFlagsGrowAndDeclare) {
  GlobalStore g;
  EXPECT_EQ(g.FlagCount(), 10000u);
  EXPECT_FALSE(g.IsGlobalVar(kA));
  g.MarkGlobalVar(kA);
  EXPECT_TRUE(g.IsGlobalVar(kA));
  // Marking a variable as global also declares it, so it reads as 0 before any assignment.
  double v = -1;
  EXPECT_TRUE(Read(g.List(), kA, 0, &v));
  EXPECT_EQ(v, 0.0);
  g.MarkGlobalVar(50);  // built-in ids are ignored
  EXPECT_FALSE(g.IsGlobalVar(50));
  // Offset 12000 lies beyond the 10000 flags present at the start, so the table grows to 13000.
  // Offset 13000 is then the first one outside and reads as not global.
  g.MarkGlobalVar(kFirstUserVariableId + 12000);
  EXPECT_EQ(g.FlagCount(), 13000u);
  EXPECT_TRUE(g.IsGlobalVar(kFirstUserVariableId + 12000));
  EXPECT_FALSE(g.IsGlobalVar(kFirstUserVariableId + 13000));

  CStream stream;
  g.Save(stream);
  g.Reset();
  EXPECT_FALSE(g.IsGlobalVar(kA));
  stream.SetPosition(0);
  ASSERT_TRUE(g.Load(stream));
  EXPECT_TRUE(g.IsGlobalVar(kA));
  EXPECT_EQ(g.FlagCount(), 13000u);

  CStream wrong;
  wrong.WriteInteger(701);
  wrong.SetPosition(0);
  EXPECT_FALSE(g.Load(wrong));
  // A refused load leaves the flags as they were, unlike CVariableList::ReadFrom, which empties
  // its list.
  EXPECT_TRUE(g.IsGlobalVar(kA));
}

TEST(VariableNames, IdsFollowFirstMeeting) {
  VariableNames names;
  EXPECT_EQ(names.IdOf("b"), 100000);
  EXPECT_EQ(names.IdOf("a"), 100001);
  EXPECT_EQ(names.IdOf("b"), 100000);
  EXPECT_EQ(names.IdOf("B"), 100002);
  // Find does not hand out an id for an unknown name; the check that 100003, the next free id, has
  // no name relies on this.
  EXPECT_EQ(names.Find("zz"), -1);
  ASSERT_NE(names.NameOf(100001), nullptr);
  EXPECT_EQ(*names.NameOf(100001), "a");
  EXPECT_EQ(names.NameOf(100003), nullptr);
}

TEST(RValue, StringsAreSharedAndAppendsDoNotLeakIntoCopies) {
  RValue a = RValue::String("ab");
  RValue b = a;
  // At this point b still shares its bytes with a, so Append has to give b its own copy first.
  EXPECT_TRUE(b.Append("c"));
  EXPECT_EQ(a.Str(), "ab");
  EXPECT_EQ(b.Str(), "abc");
  RValue c = b;
  EXPECT_TRUE(b.Append("d"));
  EXPECT_EQ(c.Str(), "abc");
  EXPECT_EQ(b.Str(), "abcd");
  EXPECT_EQ(RValue::String("x").Real(), 0.0);
  EXPECT_EQ(RValue(3.0).Str(), "");
  // A real counts as true from 0.5 upwards; a string is false whatever it contains.
  EXPECT_TRUE(RValue(0.5).Truth());
  EXPECT_FALSE(RValue(0.49).Truth());
  EXPECT_FALSE(RValue::String("1").Truth());
  RValue moved = std::move(b);
  EXPECT_EQ(moved.Str(), "abcd");
}

}  // namespace
}  // namespace vorlan
