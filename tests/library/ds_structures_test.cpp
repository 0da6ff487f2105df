/*
 * Checks the comparison of values and then the list, stack, queue, map, priority queue and index
 * table built for scripts, calling their methods directly. The precision is an argument wherever
 * values are compared, so each test picks its own tolerance. Looking up something that isn't there
 * gives real 0, or -1 where a position is asked for, and is never an error. Several tests also
 * look at the stored order, because it decides which of two equal entries is found first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/random_generator.h"
#include "library/data_structures.h"
#include "library/ds_value.h"

namespace vorlan {
namespace {

RValue S(const char* text) { return RValue::String(text); }

std::string Show(const RValue& v) {
  // std::to_string prints six decimals, so 1.000000001 and 1.0 look alike. Where such a difference
  // matters, a test uses ExactlyEquals and keeps this text for the failure message.
  return v.IsString() ? "'" + v.StdString() + "'" : std::to_string(v.Real());
}
std::string Show(const std::vector<RValue>& values) {
  std::string out;
  for (const RValue& v : values) out += Show(v) + " ";
  return out;
}

TEST(DsCompareValues, RealsWithinPrecisionStringsByBytesRealsFirst) {
  // The tolerance includes its limit: 1.0 and 1.5 are equal at 0.5 but not at 0.4. Precision 0
  // still leaves a small tolerance that grows with the values: near 1e13 the neighbouring doubles
  // are about 0.002 apart, and such a step counts as equal. A shorter string comes before a longer
  // one that starts with it, and a real comes before a string whatever either holds.
  struct Case {
    RValue a, b;
    double precision;
    int expected;
  } cases[] = {
      {0.3, 0.300000005, 1e-8, 0},
      {0.3, 0.300000005, 0.0, -1},
      {0.300000005, 0.3, 0.0, 1},
      {1e13, 1e13 + 0.001, 0.0, 0},  // relative tolerance with precision 0
      {0.0, 1e-12, 0.0, 0},           // never below 1e-12
      {0.0, 3e-12, 0.0, -1},
      {1.0, 1.5, 0.5, 0},
      {1.0, 1.5, 0.4, -1},
      {-2.0, 1.0, 1e-8, -1},
      {5.0, S(""), 1e-8, -1},
      {S(""), 5.0, 1e-8, 1},
      {S("ab"), S("abc"), 1e-8, -1},
      {S("b"), S("abc"), 1e-8, 1},
      {S("\xff"), S("a"), 1e-8, 1},  // bytes compare unsigned
      {S("same"), S("same"), 0.0, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CompareValues(c.a, c.b, c.precision), c.expected)
        << Show(c.a) << " vs " << Show(c.b) << " at " << c.precision;
}

TEST(DsList, SortIsStableAscendingAndReversesEqualsDescending) {
  // These three are equal at the precision of 1e-8 used below, yet can be told apart exactly,
  // which makes their order visible after sorting.
  const RValue a = 1.000000001, b = 1.000000002, c = 1.0;
  struct Case {
    const char* what;
    std::vector<RValue> items;
    bool ascending;
    std::vector<RValue> expected;
  } cases[] = {
      {"reals before strings", {3.0, S("a"), 1.0}, true, {1.0, 3.0, S("a")}},
      {"descending puts strings first", {3.0, S("a"), 1.0}, false, {S("a"), 3.0, 1.0}},
      {"equal values keep their order", {a, 2.0, b, c}, true, {a, b, c, 2.0}},
      {"equal values end reversed", {a, 2.0, b, c}, false, {2.0, c, b, a}},
      {"strings by bytes", {S("b"), S("ab"), S("a"), S("")}, true, {S(""), S("a"), S("ab"), S("b")}},
      {"empty", {}, true, {}},
  };
  for (const auto& cs : cases) {
    CDS_List l;
    l.Items = cs.items;
    l.Sort(cs.ascending, 1e-8);
    ASSERT_EQ(l.Count(), static_cast<int32_t>(cs.expected.size())) << cs.what;
    for (size_t i = 0; i < cs.expected.size(); ++i)
      EXPECT_TRUE(l.Items[i].ExactlyEquals(cs.expected[i]))
          << cs.what << ": got " << Show(l.Items) << " expected " << Show(cs.expected);
  }
}

TEST(DsList, PositionsOutOfRangeAreIgnored) {
  CDS_List l;
  l.Add(1.0);
  // Insert accepts a position equal to the count, here 1, and then appends. Replace and Delete
  // need an existing item, so with three items they ignore position 3.
  l.Insert(1, 2.0);   // at the end
  l.Insert(0, 0.0);   // at the front
  l.Insert(4, 9.0);   // past the end: nothing
  l.Insert(-1, 9.0);  // nothing
  l.Replace(3, 9.0);
  l.Replace(1, S("one"));
  l.Delete(3);
  l.Delete(-1);
  EXPECT_EQ(Show(l.Items), Show(std::vector<RValue>{0.0, S("one"), 2.0}));
  EXPECT_EQ(l.FindValue(5).Real(), 0.0);
  l.Delete(0);
  // Deleting the front item has moved the others down by one, so 2.0 is now at 1.
  EXPECT_EQ(l.FindIndex(2.0, 1e-8), 1);
  EXPECT_EQ(l.FindIndex(S("two"), 1e-8), -1);
}

// Draws handed out in order; records each bound it was asked for.
struct ScriptedDraws {
  std::vector<int32_t> values;
  std::vector<int32_t> bounds;
  size_t next = 0;
  // The returned function points back to this object, which must therefore outlive it. Once the
  // values run out it hands out 0, so each remaining swap exchanges slot 0 with itself.
  RandomBelowFn Fn() {
    return [this](int32_t n) {
      bounds.push_back(n);
      return next < values.size() ? values[next++] : 0;
    };
  }
};

TEST(DsList, ShuffleSwapsDrawnPairsEightTimesTheSize) {
  CDS_List l;
  l.Items = {S("a"), S("b"), S("c")};
  ScriptedDraws draws;
  // i then j for each swap: (0, 2), then (1, 2), then swaps of a slot with itself.
  draws.values = {0, 2, 1, 2};
  // a b c becomes c b a after swapping 0 and 2, then c a b after swapping 1 and 2.
  l.Shuffle(draws.Fn());
  EXPECT_EQ(Show(l.Items), "'c' 'a' 'b' ");
  // Three items give 24 swaps of two draws each. Both draws range over the whole list, so the
  // bound stays 3 and doesn't shrink as in other shuffles.
  EXPECT_EQ(draws.bounds.size(), 48u);
  for (int32_t n : draws.bounds) EXPECT_EQ(n, 3);
}

TEST(DsList, ShuffleWithAFixedSeedGivesAKnownOrder) {
  CRandomGenerator random;
  // The result depends on each draw being made in the same order, so changing the number of swaps
  // or the draws per swap changes the expected list.
  random.SetRandomSeed(12345);
  CDS_List l;
  for (int i = 0; i < 10; ++i) l.Add(static_cast<double>(i));
  l.Shuffle([&random](int32_t n) { return random.RandomBelow(n); });
  std::vector<RValue> expected;
  for (int v : {3, 2, 4, 6, 0, 5, 9, 7, 1, 8}) expected.push_back(static_cast<double>(v));
  EXPECT_EQ(Show(l.Items), Show(expected));
}

TEST(DsStack, PopAndTopOfEmptyGiveRealZero) {
  CDS_Stack s;
  // Popping an empty stack must also leave it usable for the pushes that follow.
  EXPECT_TRUE(s.Pop().ExactlyEquals(0.0));
  s.Push(S("a"));
  s.Push(2.0);
  EXPECT_EQ(s.Top().Real(), 2.0);
  EXPECT_EQ(s.Pop().Real(), 2.0);
  EXPECT_EQ(s.Pop().StdString(), "a");
  EXPECT_TRUE(s.Top().ExactlyEquals(0.0));
}

TEST(DsQueue, DequeueMovesValuesToTheFrontPastHalfway) {
  CDS_Queue q;
  for (int i = 0; i < 20; ++i) q.Enqueue(static_cast<double>(i));
  EXPECT_EQ(q.Items.size(), 32u);  // storage grows 16 slots at a time
  for (int i = 0; i < 16; ++i) EXPECT_EQ(q.Dequeue().Real(), i);
  // 16 is already past half of 20, but values move only once the head also exceeds 16. The next
  // dequeue brings it to 17, and the three values left, 17 to 19, move to slots 0 to 2.
  EXPECT_EQ(q.Head, 16);  // not yet at 17
  EXPECT_EQ(q.Dequeue().Real(), 16.0);
  EXPECT_EQ(q.Head, 0);
  EXPECT_EQ(q.Tail, 3);
  EXPECT_EQ(q.Items[0].Real(), 17.0);
  EXPECT_EQ(q.Items[2].Real(), 19.0);
  EXPECT_EQ(q.Dequeue().Real(), 17.0);
  EXPECT_EQ(q.Head, 1);
  EXPECT_EQ(q.Tail, 3);
  EXPECT_EQ(q.HeadValue().Real(), 18.0);
  EXPECT_EQ(q.TailValue().Real(), 19.0);
  EXPECT_EQ(q.Size(), 2);
  q.Dequeue();
  q.Dequeue();
  EXPECT_TRUE(q.Dequeue().ExactlyEquals(0.0));
  EXPECT_EQ(q.Head, 3);  // an empty dequeue moves nothing
  // The slots still hold old values here; an empty queue must not return them.
  EXPECT_TRUE(q.HeadValue().ExactlyEquals(0.0));
  EXPECT_TRUE(q.TailValue().ExactlyEquals(0.0));
}

TEST(DsQueue, HeadStaysWhenItIsNotPastHalfTheTail) {
  CDS_Queue q;
  for (int i = 0; i < 40; ++i) q.Enqueue(static_cast<double>(i));
  // The head passes 16 on the way, yet nothing moves, because it must also exceed half the tail.
  // At 21 both conditions hold and the remaining 40 - 21 = 19 values move to the front.
  for (int i = 0; i < 20; ++i) q.Dequeue();
  EXPECT_EQ(q.Head, 20);  // 20 is not greater than 40 div 2
  q.Dequeue();
  EXPECT_EQ(q.Head, 0);
  EXPECT_EQ(q.Tail, 19);
  EXPECT_EQ(q.HeadValue().Real(), 21.0);
}

TEST(DsMap, DuplicateKeysOrderAndNeighbours) {
  CDS_Map m;
  const double p = 1e-8;
  m.Add(5.0, S("first"), p);
  m.Add(5.0, S("second"), p);
  m.Add(S("k"), 1.0, p);
  m.Add(2.0, S("two"), p);
  // A new entry goes behind those with an equal key, so "first" stays ahead of "second". Strings
  // sort after all reals.
  EXPECT_EQ(Show(m.Keys), Show(std::vector<RValue>{2.0, 5.0, 5.0, S("k")}));
  EXPECT_EQ(m.FindValue(5.0, p).StdString(), "first");
  // Replace and Delete act only on the first of the equal entries, so deleting 5 uncovers
  // "second".
  m.Replace(5.0, S("replaced"), p);
  EXPECT_EQ(Show(m.Values), "'two' 'replaced' 'second' 1.000000 ");
  m.Delete(5.0, p);
  EXPECT_EQ(m.FindValue(5.0, p).StdString(), "second");

  // The map now holds the keys 2, 5 and "k". The key asked for needn't exist, and 0 stands for no
  // neighbour, as below the first key or above the last.
  struct Case {
    const char* what;
    RValue key;
    RValue previous, next;
  } cases[] = {
      {"below all", 1.0, 0.0, 2.0},
      {"an existing key", 5.0, 2.0, S("k")},
      {"between", 3.0, 2.0, 5.0},
      {"above all reals", 100.0, 5.0, S("k")},
      {"above all keys", S("z"), S("k"), 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(m.FindPrevious(c.key, p).ExactlyEquals(c.previous)) << c.what;
    EXPECT_TRUE(m.FindNext(c.key, p).ExactlyEquals(c.next)) << c.what;
  }
  EXPECT_EQ(m.FindFirst().Real(), 2.0);
  EXPECT_EQ(m.FindLast().StdString(), "k");
  EXPECT_FALSE(m.Exists(3.0, p));
  EXPECT_TRUE(m.FindValue(3.0, p).ExactlyEquals(0.0));
  EXPECT_TRUE(CDS_Map{}.FindFirst().ExactlyEquals(0.0));
}

TEST(DsMap, SearchesOverManyEntriesMatchAWalkThroughThem) {
  // Enough entries that the searches bisect before their linear finish.
  CDS_Map m;
  const double p = 1e-8;
  // 37 and 50 share no factor, so i * 37 mod 50 meets each key from 0 to 49 once, in scattered
  // order. With three copies each, that makes 150 entries.
  for (int i = 0; i < 50; ++i)
    for (int copy = 0; copy < 3; ++copy) m.Add(static_cast<double>((i * 37) % 50), copy, p);
  for (int i = 0; i + 1 < m.Count(); ++i) ASSERT_LE(CompareValues(m.Keys[i], m.Keys[i + 1], p), 0);
  // The range goes one beyond the keys at both ends. For key 7 the walk finds the first entry at
  // 21 and the upper bound at 24; for -1 they are -1 and 0, for 50 they are -1 and 150.
  for (int k = -1; k <= 50; ++k) {
    RValue key = static_cast<double>(k);
    int32_t first = -1, lastLessOrEqual = -1;
    for (int32_t i = 0; i < m.Count(); ++i) {
      int c = CompareValues(m.Keys[i], key, p);
      if (c == 0 && first < 0) first = i;
      if (c <= 0) lastLessOrEqual = i;
    }
    EXPECT_EQ(m.FindEntry(key, p), first) << k;
    EXPECT_EQ(m.UpperBound(key, p), lastLessOrEqual + 1) << k;
    if (first >= 0) EXPECT_EQ(m.Values[first].Real(), 0.0) << "oldest of the equal keys first";
  }
}

TEST(DsPriority, ExtremesTakeTheFirstStoredAndDeletionMovesTheLast) {
  CDS_Priority q;
  const double p = 1e-8;
  q.Add(S("a"), 3.0);
  q.Add(S("b"), 1.0);
  q.Add(S("c"), 3.0);
  q.Add(S("d"), 1.0);
  q.Add(S("e"), 2.0);
  // b and d tie at priority 1, and a and c at 3; in both pairs the one stored earlier wins.
  EXPECT_EQ(q.FindMin(p).StdString(), "b");
  EXPECT_EQ(q.FindMax(p).StdString(), "a");
  EXPECT_EQ(q.DeleteMin(p).StdString(), "b");
  // "e" took the place of "b".
  EXPECT_EQ(Show(q.Values), "'a' 'e' 'c' 'd' ");
  // The last value, "d", moves into the gap at the front. Deleting thus changes the stored order,
  // and with it which of two equal priorities comes first later on.
  EXPECT_EQ(q.DeleteMax(p).StdString(), "a");
  EXPECT_EQ(Show(q.Values), "'d' 'e' 'c' ");
  q.ChangePriority(S("c"), 0.0, p);
  EXPECT_EQ(q.FindPriority(S("c"), p).Real(), 0.0);
  EXPECT_EQ(q.FindMin(p).StdString(), "c");
  // "c" was last and fills slot 0. Its priority has to move along with it, as the two are stored
  // apart.
  q.DeleteValue(S("d"), p);
  EXPECT_EQ(Show(q.Values), "'c' 'e' ");
  EXPECT_TRUE(q.FindPriority(S("zz"), p).ExactlyEquals(0.0));
  q.DeleteValue(S("zz"), p);
  EXPECT_EQ(q.Count(), 2);
  q.Clear();
  EXPECT_TRUE(q.DeleteMin(p).ExactlyEquals(0.0));
  EXPECT_TRUE(q.FindMax(p).ExactlyEquals(0.0));
}

TEST(DsTable, DestroyedIndicesAreGivenOutAgainLowestFirst) {
  CDS_Table<CDS_List> t;
  EXPECT_EQ(t.Create(), 0);
  EXPECT_EQ(t.Create(), 1);
  EXPECT_EQ(t.Create(), 2);
  // The order of destroying doesn't matter: 1 goes first, but 0 is the first to be given out
  // again. Only when both gaps are filled does the table grow to 3.
  t.Destroy(1);
  t.Destroy(0);
  EXPECT_EQ(t.Get(0), nullptr);
  EXPECT_NE(t.Get(2), nullptr);
  EXPECT_EQ(t.Create(), 0);
  EXPECT_EQ(t.Create(), 1);
  EXPECT_EQ(t.Create(), 3);
  EXPECT_EQ(t.Get(-1), nullptr);
  // Four slots exist now, so 4 is the first index past the end.
  EXPECT_EQ(t.Get(4), nullptr);
}

}  // namespace
}  // namespace vorlan
