// The waiting messages and the shared cells: order, taking by sender,
// the cap of 4,000 and compaction, and the shared index range.
#include <gtest/gtest.h>

#include "multiplayer/message_queue.h"
#include "multiplayer/multiplayer.h"

namespace vorlan {
namespace {

// The id doubles as the value, so a test can follow a message by its id alone.
TMess From(uint32_t sender, int32_t id) { return TMess{sender, kPacketMessage, id, RWireValue::Number(id)}; }

TEST(MplayQueue, TakesBySenderAndLeavesOthersInOrder) {
  CMessageQueue q;
  q.Append(From(1, 10));
  q.Append(From(2, 20));
  q.Append(From(1, 11));
  q.Append(From(2, 21));
  // Sender 0 stands for all senders, in Count as well as in Take and Clear.
  EXPECT_EQ(q.Count(0), 4);
  EXPECT_EQ(q.Count(2), 2);
  TMess m;
  ASSERT_TRUE(q.Take(2, m));
  EXPECT_EQ(m.Id, 20);
  // The take for sender 2 removed 20 from the middle, so 10, 11 and 21 wait and the oldest comes
  // first.
  ASSERT_TRUE(q.Take(0, m));
  EXPECT_EQ(m.Id, 10);
  ASSERT_TRUE(q.Take(0, m));
  EXPECT_EQ(m.Id, 11);
  EXPECT_FALSE(q.Take(1, m));
  EXPECT_EQ(m.Id, 11);  // a failed take leaves the current message alone
  q.Clear(2);
  EXPECT_EQ(q.Count(0), 0);
  // Held is checked beside Count so that taken and cleared messages do not linger in storage.
  EXPECT_EQ(q.Held(), 0u);
}

TEST(MplayQueue, DropsTheMessageBeyondFourThousandUntilOneIsTaken) {
  CMessageQueue q;
  for (int32_t i = 1; i <= 4000; ++i) ASSERT_TRUE(q.Append(From(1, i)));
  // A full queue refuses the new message and keeps the old ones, and the false result reports the
  // loss.
  EXPECT_FALSE(q.Append(From(1, 4001)));
  EXPECT_EQ(q.Count(0), 4000);
  TMess m;
  ASSERT_TRUE(q.Take(0, m));
  EXPECT_EQ(m.Id, 1);
  // The next arrival compacts the queue and finds room.
  EXPECT_TRUE(q.Append(From(1, 4002)));
  EXPECT_EQ(q.Count(0), 4000);
  EXPECT_EQ(q.Held(), 4000u);
  int32_t last = 0;
  while (q.Take(0, m)) last = m.Id;
  // 4001 is gone for good; 4002 took the place freed by message 1.
  EXPECT_EQ(last, 4002);
}

TEST(MplayQueue, ClearingOneSenderKeepsTheOthersOrder) {
  CMessageQueue q;
  // Even ids come from sender 1 and odd ids from sender 2, so clearing sender 1 leaves 1, 3 and 5.
  for (int32_t i = 0; i < 6; ++i) q.Append(From(i % 2 + 1, i));
  q.Clear(1);
  EXPECT_EQ(q.Held(), 3u);
  TMess m;
  for (int32_t expected : {1, 3, 5}) {
    ASSERT_TRUE(q.Take(0, m));
    EXPECT_EQ(m.Id, expected);
  }
}

TEST(MplayQueue, SharedCellsGrowOnDemandWithinTheIndexRange) {
  CSharedData d;
  EXPECT_TRUE(CSharedData::ValidIndex(0));
  EXPECT_TRUE(CSharedData::ValidIndex(1000000));
  EXPECT_FALSE(CSharedData::ValidIndex(1000001));
  EXPECT_FALSE(CSharedData::ValidIndex(-1));
  EXPECT_EQ(d.Get(3), RWireValue::Number(0));
  // Reading grows the cells too: asking for index 3 creates 0 to 3. Cells never written hold the
  // number 0.
  EXPECT_EQ(d.Size(), 4u);
  d.Set(10, RWireValue::String("x"));
  EXPECT_EQ(d.Size(), 11u);
  EXPECT_EQ(d.Get(10), RWireValue::String("x"));
  EXPECT_EQ(d.Get(5), RWireValue::Number(0));
}

TEST(MplayQueue, TcpipAddressesSplitAtTheFirstColon) {
  struct Case {
    const char* text;
    const char* host;
    uint16_t port;
  };
  const Case cases[] = {
      {"", "", kDefaultSessionPort},
      {"example.org", "example.org", kDefaultSessionPort},
      {"10.0.0.5:2300", "10.0.0.5", 2300},
      {":2300", "", 2300},
      {"host:", "host", kDefaultSessionPort},
      {"host:70000", "host", kDefaultSessionPort},
      {"host:12ab", "host", kDefaultSessionPort},
      {"host:1:2", "host", kDefaultSessionPort},
  };
  // The port counts when everything after the first colon is a number that fits 16 bits.
  // Otherwise, as with 70000, 12ab or 1:2, the default port is used and the host is still kept.
  for (const Case& c : cases) {
    RTcpipAddress a = ParseTcpipAddress(c.text);
    EXPECT_EQ(a.Host, c.host) << c.text;
    EXPECT_EQ(a.Port, c.port) << c.text;
  }
}

}  // namespace
}  // namespace vorlan
