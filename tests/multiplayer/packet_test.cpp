// The packets and session frames that come from the network: what a good
// one decodes to, and that every malformed one is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "multiplayer/packet.h"
#include "multiplayer/session_frames.h"
#include "multiplayer/wire.h"

namespace vorlan {
namespace {

// Takes ints, so one braced list can mix character literals with values above 127 such as 0xF8;
// the cast keeps the low eight bits of each.
std::vector<uint8_t> Bytes(std::initializer_list<int> b) {
  std::vector<uint8_t> v;
  for (int x : b) v.push_back(static_cast<uint8_t>(x));
  return v;
}

// Builds a string packet whose declared length need not match the bytes that follow. The header
// takes 1 byte for the kind, 4 for the id, 1 for the value flag and 4 for the length, so
// StringPacket(1, 3, 0xFFFFFFFF, 4) is 14 bytes long while claiming about 4 GB.
std::vector<uint8_t> StringPacket(uint8_t kind, int32_t id, uint32_t declared, size_t actual) {
  CWireWriter w;
  w.U8(kind);
  w.I32(id);
  w.U8(1);
  w.U32(declared);
  w.Bytes(std::string(actual, 'x').data(), actual);
  return std::move(w.Bytes());
}

// One row of the decode table. The expected packet is read only when good is true, so the
// malformed rows leave it empty.
struct PacketCase {
  const char* what;
  std::vector<uint8_t> bytes;
  bool good;
  RPacket expected;
};

TEST(MplayPacket, DecodesGoodPacketsAndRefusesMalformedOnes) {
  // Numbers arrive low byte first: the id 7 is 7, 0, 0, 0, and the double 1.5, which is
  // 0x3FF8000000000000, ends in 0xF8, 0x3F. A packet with a real is therefore exactly 1 + 4 + 1 +
  // 8 = 14 bytes, and the bad rows miss that by one byte either way or break a single field.
  const std::vector<PacketCase> cases = {
      {"real message", Bytes({1, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}), true,
       RPacket{kPacketMessage, 7, RWireValue::Number(1.5)}},
      {"negative id, shared data", Bytes({0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0}), true,
       RPacket{kPacketSharedData, -1, RWireValue::Number(0)}},
      {"string", Bytes({1, 2, 0, 0, 0, 1, 2, 0, 0, 0, 'h', 'i'}), true,
       RPacket{kPacketMessage, 2, RWireValue::String("hi")}},
      {"empty string", Bytes({1, 2, 0, 0, 0, 1, 0, 0, 0, 0}), true, RPacket{kPacketMessage, 2, RWireValue::String("")}},
      {"longest string", StringPacket(1, 3, 32000, 32000), true,
       RPacket{kPacketMessage, 3, RWireValue::String(std::string(32000, 'x'))}},
      {"empty", {}, false, {}},
      {"header cut short", Bytes({1, 7, 0, 0}), false, {}},
      {"unknown kind", Bytes({2, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}), false, {}},
      {"unknown value flag", Bytes({1, 7, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}), false, {}},
      {"real cut short", Bytes({1, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF8}), false, {}},
      {"real with bytes left over", Bytes({1, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 9}), false, {}},
      {"string longer than arrived", Bytes({1, 2, 0, 0, 0, 1, 3, 0, 0, 0, 'h', 'i'}), false, {}},
      {"string shorter than arrived", Bytes({1, 2, 0, 0, 0, 1, 1, 0, 0, 0, 'h', 'i'}), false, {}},
      {"string length missing", Bytes({1, 2, 0, 0, 0, 1, 2, 0}), false, {}},
      {"string over the cap", StringPacket(1, 3, 32001, 32001), false, {}},
      {"huge declared length", StringPacket(1, 3, 0xFFFFFFFF, 4), false, {}},
  };
  for (const PacketCase& c : cases) {
    std::optional<RPacket> p = DecodePacket(c.bytes);
    // A fatal check, because the lines below dereference p and may only run when a packet was
    // decoded.
    ASSERT_EQ(p.has_value(), c.good) << c.what;
    if (!c.good) continue;
    EXPECT_EQ(p->Kind, c.expected.Kind) << c.what;
    EXPECT_EQ(p->Id, c.expected.Id) << c.what;
    EXPECT_EQ(p->Value, c.expected.Value) << c.what;
  }
}

TEST(MplayPacket, EncodesTheFixedLayoutAndCutsLongStrings) {
  EXPECT_EQ(EncodePacket(RPacket{kPacketMessage, 7, RWireValue::Number(1.5)}),
            Bytes({1, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}));
  // The id 258 is 0x0102, so its bytes 2, 1, 0, 0 would expose a swapped byte order, which a small
  // id such as 7 with its zeros shows less clearly.
  EXPECT_EQ(EncodePacket(RPacket{kPacketSharedData, 258, RWireValue::String("ab")}),
            Bytes({0, 2, 1, 0, 0, 1, 2, 0, 0, 0, 'a', 'b'}));
  // The 40000 characters are cut to the cap of 32000 behind the 10 header bytes. The length field
  // has to hold the cut length, not the original one, or decoding the result would fail.
  const std::vector<uint8_t> cut = EncodePacket(RPacket{kPacketMessage, 1, RWireValue::String(std::string(40000, 'y'))});
  EXPECT_EQ(cut.size(), 10u + kMaxPacketString);
  std::optional<RPacket> back = DecodePacket(cut);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Value.Text, std::string(32000, 'y'));
}

// Builds a complete, valid member frame, so the damage tests can spoil one thing at a time and
// know that nothing else caused the refusal.
RFrame Member(uint32_t id, std::string name) {
  RFrame f;
  f.Type = FrameType::kMember;
  f.Player = id;
  f.Ip = 0x7F000001;
  f.Port = 4000;
  f.Name = std::move(name);
  return f;
}

TEST(MplayPacket, SessionFramesRoundTripAndRefuseDamage) {
  RFrame join;
  join.Type = FrameType::kJoin;
  join.Game[0] = 9;
  join.Session[15] = 3;
  join.Name = "Ada";
  RFrame welcome;
  welcome.Type = FrameType::kWelcome;
  welcome.Player = 4;
  welcome.Host = 1;
  welcome.HighestId = 4;
  welcome.MigrateHost = true;
  welcome.MaxPlayers = 8;
  welcome.MemberCount = 3;
  welcome.Name = "game";
  RFrame send;
  send.Type = FrameType::kSend;
  send.Player = 2;
  send.Packet = RPacket{kPacketMessage, 5, RWireValue::String("hello")};
  // The list holds copies of the frames, so welcome can be changed further down. The same fields
  // are compared for each type: those a frame type leaves unset must come back with their default
  // values.
  for (const RFrame& f : {join, welcome, send, Member(3, "Bo")}) {
    const std::vector<uint8_t> bytes = EncodeFrame(f);
    std::optional<RFrame> back = DecodeFrame(bytes);
    ASSERT_TRUE(back) << int(f.Type);
    EXPECT_EQ(back->Type, f.Type);
    EXPECT_EQ(back->Player, f.Player);
    EXPECT_EQ(back->Name, f.Name);
    EXPECT_EQ(back->Game, f.Game);
    EXPECT_EQ(back->Session, f.Session);
    EXPECT_EQ(back->MigrateHost, f.MigrateHost);
    EXPECT_EQ(back->Packet.Value, f.Packet.Value);
    EXPECT_EQ(back->Port, f.Port);
    // Every shorter piece of a frame is refused.
    for (size_t n = 0; n < bytes.size(); ++n)
      EXPECT_FALSE(DecodeFrame(std::span<const uint8_t>(bytes.data(), n))) << int(f.Type) << " cut to " << n;
  }
  std::vector<uint8_t> unknown = EncodeFrame(Member(3, "Bo"));
  // The first byte holds the frame type, and 99 belongs to none.
  unknown[0] = 99;
  EXPECT_FALSE(DecodeFrame(unknown));
  std::vector<uint8_t> longer = EncodeFrame(Member(3, "Bo"));
  // One spare byte at the end is enough for a refusal: a frame must be used up exactly.
  longer.push_back(0);
  EXPECT_FALSE(DecodeFrame(longer));
  // A welcome that announces more players than a session can hold.
  welcome.MemberCount = kMaxSessionPlayers + 1;
  // This works only because the encoder writes the count as given; the limit is enforced when
  // decoding, where the data comes from another machine.
  EXPECT_FALSE(DecodeFrame(EncodeFrame(welcome)));
  // A name over the cap.
  EXPECT_FALSE(DecodeFrame(EncodeFrame(Member(3, std::string(kMaxNameLength + 1, 'n')))));
}

TEST(MplayPacket, FindDatagramsMatchTheGameAndStayWithinTheirSize) {
  RGuid game{};
  game[2] = 42;
  const std::vector<uint8_t> request = EncodeFindRequest(game);
  // The request fills the full datagram size although the game id needs far less. The reply is
  // held to the same size, so an answer does not outgrow the question that caused it.
  EXPECT_EQ(request.size(), kFindDatagramSize);
  ASSERT_TRUE(DecodeFindRequest(request));
  EXPECT_EQ(*DecodeFindRequest(request), game);
  EXPECT_FALSE(DecodeFindRequest(std::span<const uint8_t>(request.data(), 100)));

  RFindReply reply;
  reply.Game = game;
  reply.Port = 36250;
  reply.Players = 2;
  // Far longer than a datagram, so the encoder has to shorten the name to stay within the size.
  reply.Name = std::string(5000, 's');
  const std::vector<uint8_t> bytes = EncodeFindReply(reply);
  EXPECT_LE(bytes.size(), kFindDatagramSize);
  std::optional<RFindReply> back = DecodeFindReply(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Port, 36250);
  EXPECT_EQ(back->Players, 2u);
  // The name is cut to what fits.
  EXPECT_GT(back->Name.size(), 900u);
  // Compares against the length that came back, since the exact cut depends on the other fields;
  // only the characters are checked here.
  EXPECT_EQ(back->Name, std::string(back->Name.size(), 's'));
  EXPECT_FALSE(DecodeFindReply(std::span<const uint8_t>(bytes.data(), bytes.size() - 1)));
  // A request is no reply.
  EXPECT_FALSE(DecodeFindReply(request));
}

}  // namespace
}  // namespace vorlan
