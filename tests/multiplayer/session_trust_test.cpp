// A host facing peers that do not keep to the rules: garbage, a join for
// another game, packets before joining, a player claiming another's place.
// The host turns them away and its queue and player list stay as they were.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "multiplayer/mplay_test_support.h"
#include "multiplayer/multiplayer.h"
#include "platform/enet_transport.h"

namespace vorlan {
namespace {

using Event = CEnetTransport::Event;

// A bare connection that says whatever the test wants.
class RoguePeer {
 public:
  // Events are recorded through the callback while the test waits in Wait, so everything Record
  // touches is guarded by mutex_.
  RoguePeer() {
    transport_.Open({kLoopbackIp, 0}, 4, [this](const Event& e) { Record(e); }, nullptr);
  }
  // Members are destroyed in reverse order, so mutex_ and heard_ go before transport_. Closing in
  // the destructor body happens while they still exist for a late callback to use.
  ~RoguePeer() { transport_.Close(200); }

  // Must succeed before Say or SayBytes, which send to the peer_ stored here. Returns false if no
  // connection came about within ten seconds.
  bool Connect(uint16_t port) {
    peer_ = transport_.Connect({kLoopbackIp, port});
    return Wait([&] { return connected_; });
  }
  void Say(const RFrame& f) { transport_.Send(peer_, EncodeFrame(f), true); }
  void SayBytes(std::vector<uint8_t> bytes) { transport_.Send(peer_, bytes, true); }
  // The flag is never reset, so a disconnect that came before this call counts at once.
  bool WaitDisconnected() {
    return Wait([&] { return disconnected_; });
  }
  // Returns a copy made under the lock, so a test can index it while further frames arrive.
  std::vector<RFrame> Heard() {
    std::lock_guard<std::mutex> lock(mutex_);
    return heard_;
  }

 private:
  void Record(const Event& e) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (e.Type == Event::Kind::kConnected) connected_ = true;
    if (e.Type == Event::Kind::kDisconnected) disconnected_ = true;
    // Data that does not decode is dropped, so the size of heard_ counts only well-formed frames.
    if (e.Type == Event::Kind::kReceived)
      if (auto f = DecodeFrame(e.Data)) heard_.push_back(*f);
    changed_.notify_all();
  }
  // The predicate runs with mutex_ held, so it must read the fields directly; calling Heard from
  // it would lock the same mutex twice. It is tested before the first wait, and its value at the
  // end is the result, false after ten seconds without success.
  template <class Pred>
  bool Wait(Pred pred) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), pred);
  }
  CEnetTransport transport_;
  uint32_t peer_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool connected_ = false;
  bool disconnected_ = false;
  std::vector<RFrame> heard_;
};

class MplayTrust : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests may take for granted that
  // a session with one player, the host, is open.
  void SetUp() override {
    port_ = static_cast<uint16_t>(test::FreeLoopbackPort());
    game_[0] = 7;
    ASSERT_TRUE(host_.InitTcpip("127.0.0.1:" + std::to_string(port_)));
    ASSERT_TRUE(host_.CreateSession(game_, "s", 0, "Hana"));
  }
  RFrame Join(RGuid game, RGuid session) {
    RFrame f;
    f.Type = FrameType::kJoin;
    f.Game = game;
    f.Session = session;
    f.Name = "Rex";
    return f;
  }
  uint16_t port_ = 0;
  RGuid game_{};
  CMultiplayer host_;
};

TEST_F(MplayTrust, GarbageAndPacketsBeforeJoiningAreTurnedAway) {
  RoguePeer garbage;
  ASSERT_TRUE(garbage.Connect(port_));
  // Connected but not decodable: no frame type has this first byte.
  garbage.SayBytes({0xFF, 1, 2, 3});
  EXPECT_TRUE(garbage.WaitDisconnected());

  RoguePeer early;
  ASSERT_TRUE(early.Connect(port_));
  RFrame send;
  send.Type = FrameType::kSend;
  send.Player = 0;
  // A well-formed frame, so the refusal can only come from the sender not having joined.
  send.Packet = RPacket{kPacketMessage, 1, RWireValue::Number(1)};
  early.Say(send);
  EXPECT_TRUE(early.WaitDisconnected());

  // No message was queued for either peer, and the one remaining player is the host itself.
  EXPECT_EQ(host_.CountMessages(0), 0);
  EXPECT_EQ(host_.FindPlayers(), 1);
}

TEST_F(MplayTrust, AJoinForAnotherGameOrSessionIsRefused) {
  RGuid otherGame{};
  otherGame[0] = 8;
  RoguePeer stranger;
  ASSERT_TRUE(stranger.Connect(port_));
  // Both the game and the session are wrong here, and the reason named is the game, so the host
  // checks that first.
  stranger.Say(Join(otherGame, RGuid{}));
  ASSERT_TRUE(stranger.WaitDisconnected());
  // The refusal must arrive before the connection is closed, and it is the only frame sent.
  ASSERT_EQ(stranger.Heard().size(), 1u);
  EXPECT_EQ(stranger.Heard()[0].Type, FrameType::kRefuse);
  EXPECT_EQ(stranger.Heard()[0].Reason, RefuseReason::kOtherGame);

  RoguePeer guesser;
  ASSERT_TRUE(guesser.Connect(port_));
  // The right game with a session id left at its default, which gets past the first check and
  // fails the second.
  guesser.Say(Join(game_, RGuid{}));
  ASSERT_TRUE(guesser.WaitDisconnected());
  ASSERT_EQ(guesser.Heard().size(), 1u);
  EXPECT_EQ(guesser.Heard()[0].Reason, RefuseReason::kOtherSession);
  EXPECT_EQ(host_.FindPlayers(), 1);
}

TEST_F(MplayTrust, APlayerCannotTakeAnothersPlaceOrSpeakForIt) {
  CMultiplayer guest;
  ASSERT_TRUE(guest.InitTcpip("127.0.0.1:" + std::to_string(port_)));
  ASSERT_EQ(guest.FindSessions(game_), 1);
  ASSERT_TRUE(guest.JoinSession(game_, 0, "Gus"));
  ASSERT_EQ(host_.FindPlayers(), 2);
  // The host made the session and comes first, so the guest is at index 1. Its id is read from the
  // list rather than assumed to equal the index.
  const uint32_t gusId = host_.Players()[1].first;

  // Comes back as Gus, from another address, knowing the session.
  const std::vector<RDatagram> found =
      AskByDatagram({kLoopbackIp, port_}, EncodeFindRequest(game_), 1000, true, kFindDatagramSize, 1);
  ASSERT_EQ(found.size(), 1u);
  // The reply supplies the real session id, so the impostor presents a valid session and a valid
  // player id. What tells it from Gus is only the connection, and Gus is still connected on his
  // own.
  std::optional<RFindReply> reply = DecodeFindReply(found[0].Bytes);
  ASSERT_TRUE(reply);
  RoguePeer impostor;
  ASSERT_TRUE(impostor.Connect(port_));
  RFrame rejoin;
  rejoin.Type = FrameType::kRejoin;
  rejoin.Session = reply->Session;
  rejoin.Player = gusId;
  impostor.Say(rejoin);
  EXPECT_TRUE(impostor.WaitDisconnected());

  // Gus's own packets name Gus as sender, whatever they carry.
  ASSERT_TRUE(guest.SendMessage(0, 5, RWireValue::String("hi"), true));
  // The message crosses the network in its own time, so the host is polled for up to ten seconds
  // instead of being checked once.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (host_.CountMessages(0) == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(host_.TakeMessage(0));
  EXPECT_EQ(host_.Current().Sender, gusId);
  EXPECT_EQ(host_.Current().Value, RWireValue::String("hi"));
  EXPECT_EQ(host_.FindPlayers(), 2);
}

}  // namespace
}  // namespace vorlan
