/*
 * Checks the text form in which structures are saved: hexadecimal digits of a version number, then
 * sizes, then the values. Written text is compared with forms put together field by field, then
 * read back and written again. Reading has three outcomes, and only kOk replaces what the
 * structure held; text of another kind and malformed text leave it as it was. Samples are chosen
 * so that a wrong order of fields or cells would show.
 */
#include "library/ds_text_form.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>

#include "gamedata/stream.h"
#include "library/ds_grid.h"
#include "library/ds_list.h"
#include "library/ds_map.h"
#include "library/ds_priority.h"
#include "library/ds_stack_queue.h"

namespace vorlan {
namespace {

// The bytes of a form written by hand, field by field.
struct Form {
  // Int, Real and Str append here and return the form itself, so fields can be chained in the
  // order they are stored.
  CStream s;
  Form& Int(int32_t v) {
    s.WriteInteger(v);
    return *this;
  }
  // A value has three parts whatever its kind: a kind number, an eight-byte real and a string with
  // its length in front. A real has kind 0 and an empty string, of which only the zero length is
  // written, making 16 bytes.
  Form& Real(double r) {
    s.WriteInteger(0);
    s.WriteReal(r);
    s.WriteInteger(0);
    return *this;
  }
  // Kind 1 with an unused real of 0; WriteString adds the length before the characters.
  Form& Str(const std::string& text) {
    s.WriteInteger(1);
    s.WriteReal(0.0);
    s.WriteString(text);
    return *this;
  }
  std::string Hex() const { return StreamToHex(s); }
};

RValue S(const char* text) { return RValue::String(text); }

template <class T>
std::string Text(const T& structure) {
  std::string out;
  // A failed write fails the test but doesn't stop it, since this function returns a value.
  EXPECT_TRUE(WriteText(structure, out));
  return out;
}

CDS_Stack SampleStack() {
  CDS_Stack s;
  s.Push(1.0);
  s.Push(S("top"));
  return s;
}

CDS_Queue SampleQueue() {
  CDS_Queue q;
  for (int i = 0; i < 20; ++i) q.Enqueue(static_cast<double>(i));
  // The 17th dequeue moves the three values left to the front, so this queue has head 0, tail 3
  // and old values in the slots behind.
  for (int i = 0; i < 17; ++i) q.Dequeue();
  return q;
}

CDS_List SampleList() {
  CDS_List l;
  l.Add(1.0);
  l.Add(S("a"));
  return l;
}

CDS_Map SampleMap() {
  CDS_Map m;
  // Keys are added out of order and one of them twice, so the form must show both the sorting and
  // the order of equal keys, "b" before "c".
  m.Add(3.0, S("b"), 1e-8);
  m.Add(1.0, S("a"), 1e-8);
  m.Add(3.0, S("c"), 1e-8);
  return m;
}

CDS_Priority SamplePriority() {
  CDS_Priority p;
  p.Add(S("x"), 5.0);
  p.Add(S("y"), 2.0);
  return p;
}

CDS_Grid SampleGrid() {
  CDS_Grid g;
  // Width and height differ, so swapping them would change the form.
  g.Resize(2, 3);
  g.Apply(GridOp::kSet, 1, 2, S("z"));
  // Cell 0, 1 comes second when cells are written column by column, but would come third row by
  // row.
  g.Apply(GridOp::kSet, 0, 1, -0.5);
  return g;
}

TEST(DsTextForm, EmptyListIsVersionAndCountInHex) {
  // 301 is 12D in hexadecimal; with the lowest byte first it reads 2D 01 00 00, followed by a
  // count of 0.
  EXPECT_EQ(Text(CDS_List{}), "2D01000000000000");
}

TEST(DsTextForm, ListOfARealAndAStringByteForByte) {
  // Version, count 2, then the real 1.0 and the string "a". The bytes of 1.0 are 3F F0 and six
  // zeros, lowest byte first, and 61 is the character "a".
  EXPECT_EQ(Text(SampleList()),
            "2D010000" "02000000"
            "00000000" "000000000000F03F" "00000000"
            "01000000" "0000000000000000" "01000000" "61");
}

TEST(DsTextForm, EachKindWritesItsExactForm) {
  Form queue;
  // The fields are version, tail, head and number of slots, the tail coming before the head. The 3
  // + 17 + 12 values below fill the 32 slots.
  queue.Int(201).Int(3).Int(0).Int(32);
  // The values moved to the front; the slots behind them keep what they
  // held, and the slots never used are real 0.
  for (int i : {17, 18, 19}) queue.Real(i);
  for (int i = 3; i < 20; ++i) queue.Real(i);
  for (int i = 20; i < 32; ++i) queue.Real(0);

  // Maps and priority queues write all of one array before the other, with the count given once
  // for both.
  struct Case {
    const char* what;
    std::string written;
    std::string expected;
  } cases[] = {
      {"stack, bottom first", Text(SampleStack()), Form().Int(101).Int(2).Real(1).Str("top").Hex()},
      {"queue with every slot", Text(SampleQueue()), queue.Hex()},
      {"map, keys then values", Text(SampleMap()),
       Form().Int(401).Int(3).Real(1).Real(3).Real(3).Str("a").Str("b").Str("c").Hex()},
      {"priority, priorities then values", Text(SamplePriority()),
       Form().Int(501).Int(2).Real(5).Real(2).Str("x").Str("y").Hex()},
      {"grid, column by column", Text(SampleGrid()),
       Form().Int(601).Int(2).Int(3).Real(0).Real(-0.5).Real(0).Real(0).Real(0).Str("z").Hex()},
      {"empty queue", Text(CDS_Queue{}), Form().Int(201).Int(0).Int(0).Int(0).Hex()},
      {"empty grid", Text(CDS_Grid{}), Form().Int(601).Int(0).Int(0).Hex()},
  };
  for (const auto& c : cases) EXPECT_EQ(c.written, c.expected) << c.what;
}

template <class T>
void ExpectRoundTrip(const T& original, const char* what) {
  // Two structures are taken as equal when their texts are, as the text holds each stored field.
  // An ASSERT in this helper leaves only the helper, so the caller still tries the other kinds.
  std::string text = Text(original);
  T copy;
  ASSERT_EQ(ReadText(text, copy), DsReadResult::kOk) << what;
  EXPECT_EQ(Text(copy), text) << what;
  // Lower-case digits and an odd last character are accepted too.
  std::string lower;
  for (char ch : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  T again;
  // The added 7 is half a byte and gets dropped.
  ASSERT_EQ(ReadText(lower + "7", again), DsReadResult::kOk) << what;
  EXPECT_EQ(Text(again), text) << what;
}

TEST(DsTextForm, ReadingWhatWasWrittenGivesTheSameForm) {
  ExpectRoundTrip(SampleStack(), "stack");
  ExpectRoundTrip(SampleQueue(), "queue");
  ExpectRoundTrip(SampleList(), "list");
  ExpectRoundTrip(SampleMap(), "map");
  ExpectRoundTrip(SamplePriority(), "priority");
  ExpectRoundTrip(SampleGrid(), "grid");
}

TEST(DsTextForm, ReadQueueKeepsHeadTailAndSlots) {
  CDS_Queue q;
  ASSERT_EQ(ReadText(Text(SampleQueue()), q), DsReadResult::kOk);
  EXPECT_EQ(q.Head, 0);
  EXPECT_EQ(q.Tail, 3);
  EXPECT_EQ(q.Items.size(), 32u);
  // The queue must go on working from the restored head, which moves to 1 as it would have in the
  // original.
  EXPECT_EQ(q.Dequeue().Real(), 17.0);
  EXPECT_EQ(q.Head, 1);
}

TEST(DsTextForm, ReadMapKeepsEntryOrderAndGridItsSize) {
  CDS_Map m;
  ASSERT_EQ(ReadText(Text(SampleMap()), m), DsReadResult::kOk);
  // Two entries have key 3, and their order survives only if the reader takes the entries as they
  // are stored.
  EXPECT_EQ(m.FindValue(3.0, 1e-8).StdString(), "b");
  CDS_Grid g;
  ASSERT_EQ(ReadText(Text(SampleGrid()), g), DsReadResult::kOk);
  EXPECT_EQ(g.Width, 2);
  EXPECT_EQ(g.Height, 3);
  EXPECT_EQ(g.Get(1, 2).StdString(), "z");
}

// Reads text into a structure of the kind that already holds a sample and
// tells whether its form stayed the same.
enum Kind { kStack, kQueue, kList, kMap, kPriority, kGrid };
template <class T>
DsReadResult Attempt(T sample, const std::string& text, bool& unchanged) {
  // The sample is passed by value, so each attempt starts from fresh contents. Comparing the text
  // before and after also reveals a change to unused queue slots.
  std::string before = Text(sample);
  DsReadResult r = ReadText(text, sample);
  unchanged = Text(sample) == before;
  return r;
}
// Turns the tag in a table row into a structure of the right type. A call with a Kind comes here
// and not to the template, since a plain function wins over an equally good template.
DsReadResult Attempt(Kind kind, const std::string& text, bool& unchanged) {
  switch (kind) {
    case kStack: return Attempt(SampleStack(), text, unchanged);
    case kQueue: return Attempt(SampleQueue(), text, unchanged);
    case kList: return Attempt(SampleList(), text, unchanged);
    case kMap: return Attempt(SampleMap(), text, unchanged);
    case kPriority: return Attempt(SamplePriority(), text, unchanged);
    case kGrid: return Attempt(SampleGrid(), text, unchanged);
  }
  // Not reached for the enumerators above, but the function needs a return value here too.
  return DsReadResult::kOk;
}

TEST(DsTextForm, MalformedTextLeavesTheStructureAlone) {
  std::string list = Text(SampleList());
  // The huge count has just one value behind it. 65536 * 65536 is 2 to the power 32, which wraps
  // to 0 in 32 bits, so a product taken that way would pass for an empty grid. The value of an
  // unknown kind has the full 16 bytes and is wrong only in its kind, 2. The overlong string
  // claims 100 characters where four bytes follow. Cutting two digits from the list takes away
  // just the character of its last string.
  struct Case {
    const char* what;
    Kind kind;
    std::string text;
  } cases[] = {
      {"empty text", kList, ""},
      {"version cut short", kList, "2D01"},
      {"not hexadecimal", kList, "2D01000001000000ZZ"},
      {"non-hex at the very start", kStack, "G5000000"},
      {"count with no values", kList, Form().Int(301).Int(1).Hex()},
      {"negative count", kList, Form().Int(301).Int(-1).Hex()},
      {"huge count", kStack, Form().Int(101).Int(0x7FFFFFFF).Real(1).Hex()},
      {"form cut inside the last value", kList, list.substr(0, list.size() - 2)},
      {"value of an unknown kind", kList, Form().Int(301).Int(1).Int(2).Int(0).Int(0).Int(0).Hex()},
      {"string longer than the rest", kList,
       Form().Int(301).Int(1).Int(1).Int(0).Int(0).Int(100).Int(0).Hex()},
      {"map missing its values", kMap, Form().Int(401).Int(1).Real(1).Hex()},
      {"priority missing its values", kPriority, Form().Int(501).Int(1).Real(1).Hex()},
      {"queue head past tail", kQueue, Form().Int(201).Int(1).Int(2).Int(2).Real(0).Real(0).Hex()},
      {"queue tail past its slots", kQueue, Form().Int(201).Int(3).Int(0).Int(2).Real(0).Real(0).Hex()},
      {"queue negative head", kQueue, Form().Int(201).Int(0).Int(-1).Int(0).Hex()},
      {"grid negative width", kGrid, Form().Int(601).Int(-1).Int(0).Hex()},
      {"grid larger than the bytes", kGrid, Form().Int(601).Int(65536).Int(65536).Real(0).Hex()},
      {"grid one cell short", kGrid, Form().Int(601).Int(1).Int(2).Real(0).Hex()},
  };
  for (const auto& c : cases) {
    // Attempt sets this in each case; starting from false keeps a missing result from passing.
    bool unchanged = false;
    EXPECT_EQ(Attempt(c.kind, c.text, unchanged), DsReadResult::kMalformed) << c.what;
    EXPECT_TRUE(unchanged) << c.what;
  }
}

TEST(DsTextForm, AnotherKindsFormIsIgnoredWithoutError) {
  // The version alone decides, before anything else is read: the last case holds nothing but a 0,
  // and yet counts as another kind's form and not as cut short. 602 is just one off the grid's own
  // 601.
  struct Case {
    Kind kind;
    std::string text;
  } cases[] = {
      {kStack, Text(SampleList())},
      {kList, Text(SampleStack())},
      {kMap, Text(SamplePriority())},
      {kGrid, Form().Int(602).Int(0).Int(0).Hex()},
      {kQueue, Form().Int(0).Hex()},
  };
  for (const auto& c : cases) {
    bool unchanged = false;
    EXPECT_EQ(Attempt(c.kind, c.text, unchanged), DsReadResult::kWrongVersion) << c.text;
    EXPECT_TRUE(unchanged) << c.text;
  }
}

TEST(DsTextForm, BytesAfterTheFormAreIgnored) {
  CDS_List l;
  // Four more bytes follow a complete form. Too many bytes are accepted, while too few make the
  // text malformed.
  ASSERT_EQ(ReadText(Text(SampleList()) + "DEADBEEF", l), DsReadResult::kOk);
  EXPECT_EQ(Text(l), Text(SampleList()));
}

}  // namespace
}  // namespace vorlan
