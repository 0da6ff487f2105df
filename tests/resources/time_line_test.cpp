// Time lines: moment lookups, adding and clearing moments, the record.
#include <gtest/gtest.h>

#include "resources/time_line.h"

namespace vorlan {
namespace {

// Tags each moment with its own time as code text, so a test can tell whether Moments was
// reordered in step with Times. The index from AddMoment is used at once, because a later add at
// an earlier time would shift it.
CTimeLine WithTimes(std::initializer_list<int32_t> times) {
  CTimeLine t;
  for (int32_t time : times) AddCodeAction(*t.Moments[static_cast<size_t>(t.AddMoment(time))], std::to_string(time));
  return t;
}

// Reads just the first action of each moment; one without actions gives an empty string, since
// indexing its empty list would be undefined.
std::vector<std::string> CodesInOrder(const CTimeLine& t) {
  std::vector<std::string> codes;
  for (const auto& m : t.Moments) codes.push_back(m->Actions.empty() ? "" : m->Actions[0]->ArgumentTexts[0]);
  return codes;
}

TEST(TimeLineMoments, Lookups) {
  struct Case {
    int32_t t;
    // An exact match or -1; the first index whose time is at least t; the last index whose time is
    // at most t, or -1. For t = 6 among 5, 7, 10 that gives -1, 1 and 0.
    int32_t find, first_from, last_up_to;
  };
  const Case cases[] = {
      {-100, -1, 0, -1}, {4, -1, 0, -1}, {5, 0, 0, 0},  {6, -1, 1, 0},
      {7, 1, 1, 1},      {9, -1, 2, 1},  {10, 2, 2, 2}, {11, -1, 3, 2},  // past the end: MomentCount
      {2147483647, -1, 3, 2},
  };
  CTimeLine t = WithTimes({5, 7, 10});
  for (const Case& c : cases) {
    EXPECT_EQ(t.FindMoment(c.t), c.find) << c.t;
    EXPECT_EQ(t.FirstMomentFrom(c.t), c.first_from) << c.t;
    EXPECT_EQ(t.LastMomentUpTo(c.t), c.last_up_to) << c.t;
  }
  CTimeLine empty;
  EXPECT_EQ(empty.FindMoment(0), -1);
  // With no moments the answer is -1, not MomentCount as it is past the end of a filled line.
  EXPECT_EQ(empty.FirstMomentFrom(0), -1);
  EXPECT_EQ(empty.LastMomentUpTo(0), -1);
}

TEST(TimeLineMoments, AddKeepsOrderAndOneMomentPerTime) {
  CTimeLine t = WithTimes({10, 5, 7});
  EXPECT_EQ(t.Times, (std::vector<int32_t>{5, 7, 10}));
  EXPECT_EQ(CodesInOrder(t), (std::vector<std::string>{"5", "7", "10"}));
  // An existing time gets no second moment; its actions stay.
  int32_t index = t.AddMoment(7);
  EXPECT_EQ(index, 1);
  AddCodeAction(*t.Moments[1], "more");
  EXPECT_EQ(t.MomentCount(), 3);
  EXPECT_EQ(t.Moments[1]->ActionCount(), 2);
  // -1 sorts first and pushes the rest up by one, so 99 then lands at index 4.
  EXPECT_EQ(t.AddMoment(-1), 0);
  EXPECT_EQ(t.AddMoment(99), 4);
  EXPECT_EQ(t.Times, (std::vector<int32_t>{-1, 5, 7, 10, 99}));
  EXPECT_EQ(t.Moments.size(), t.Times.size());
}

TEST(TimeLineMoments, ClearMoment) {
  struct Case {
    int32_t time;
    std::vector<int32_t> left;
    std::vector<std::string> codes;
  };
  const Case cases[] = {
      {5, {7, 10}, {"7", "10"}},
      {7, {5, 10}, {"5", "10"}},
      {10, {5, 7}, {"5", "7"}},
      {6, {5, 7, 10}, {"5", "7", "10"}},
  };
  for (const Case& c : cases) {
    // Built anew for each case, because clearing changes the line.
    CTimeLine t = WithTimes({5, 7, 10});
    t.ClearMoment(c.time);
    EXPECT_EQ(t.Times, c.left) << c.time;
    EXPECT_EQ(CodesInOrder(t), c.codes) << c.time;
  }
  CTimeLine t = WithTimes({5, 7});
  t.ClearMoments();
  EXPECT_EQ(t.MomentCount(), 0);
  EXPECT_TRUE(t.Moments.empty());
}

TEST(TimeLineMoments, AddingDoesNotMoveAMoment) {
  CTimeLine t = WithTimes({10});
  CEvent* running = t.Moments[0].get();
  // Adds 0, 3, ... 297. Four of these precede 10, so its index goes from 0 to 4 while the CEvent
  // must keep its address.
  for (int32_t time = 0; time < 100; ++time) t.AddMoment(time * 3);
  EXPECT_EQ(t.Moments[static_cast<size_t>(t.FindMoment(10))].get(), running);
}

// A negative count writes the real number of times; any other value lets the header disagree with
// the data that follows.
std::vector<uint8_t> Record(int32_t version, std::vector<int32_t> times, int32_t count = -1) {
  CStream s;
  s.WriteInteger(version);
  s.WriteInteger(count >= 0 ? count : static_cast<int32_t>(times.size()));
  for (int32_t time : times) {
    s.WriteInteger(time);
    s.WriteInteger(400);
    s.WriteInteger(0);
  }
  return s.Bytes();
}

TEST(TimeLineRecord, ReadsWritesAndRefusesWhatCannotBeGenuine) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool ok;
  };
  const Case cases[] = {
      {"moments in order", Record(500, {-3, 0, 12}), true},
      {"no moments", Record(500, {}), true},
      {"version", Record(501, {1}), false},
      {"times out of order", Record(500, {5, 3}), false},
      {"two moments at one time", Record(500, {4, 4}), false},
      {"count past the data", Record(500, {1}, 1 << 28), false},
  };
  for (const Case& c : cases) {
    CStream s(c.bytes);
    CTimeLine t;
    // A mismatch ends the test here, so a line that failed to read is never written back and
    // compared.
    ASSERT_EQ(ReadTimeLine(s, t), c.ok) << c.what;
    if (!c.ok) continue;
    CStream out;
    WriteTimeLine(out, t);
    EXPECT_EQ(out.Bytes(), c.bytes) << c.what;
  }
}

TEST(TimeLineRecord, ActionsSurviveARoundTrip) {
  CTimeLine t = WithTimes({3, 1});
  CStream s;
  WriteTimeLine(s, t);
  // Reading has to start at the version, not where writing stopped.
  s.SetPosition(0);
  CTimeLine back;
  ASSERT_TRUE(ReadTimeLine(s, back));
  EXPECT_EQ(back.Times, (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(CodesInOrder(back), (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(back.Moments[0]->Actions[0]->Kind, action_kind::kCode);
}

}  // namespace
}  // namespace vorlan
