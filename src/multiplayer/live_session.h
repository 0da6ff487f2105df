#pragma once
// One session this runner takes part in, kept up to date by the network
// thread: who is in it, who is host, and the traffic that arrives. The
// host is the hub: guests send it their packets and it passes them on,
// naming the sender by the connection each came in on. When the host
// leaves, a session that allows it carries on with the player who joined
// first as the new host; others end.
//
// Locks: the session's own, then the transport's, then the traffic
// store's; the find-reply lock is taken alone.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "multiplayer/message_queue.h"
#include "multiplayer/session_frames.h"
#include "platform/enet_transport.h"

namespace vorlan {

// Messages and shared data: the game thread reads them, the network
// thread fills them.
struct CTrafficStore {
  std::mutex Mutex;
  CMessageQueue Queue;
  CSharedData Shared;
  // Files a packet from `sender` (kind 0 into the shared cells when the
  // index is valid, kind 1 into the queue).
  void Deliver(uint32_t sender, const RPacket& packet);
};

struct RSessionSettings {
  RGuid Game{};
  RGuid Session{};
  std::string Name;
  uint32_t MaxPlayers = 0;  // 0: up to kMaxSessionPlayers
  bool MigrateHost = false;
};

class CLiveSession {
 public:
  using Clock = std::chrono::steady_clock;

  explicit CLiveSession(std::shared_ptr<CTrafficStore> store);

  // Network thread.
  void OnEvent(const CEnetTransport::Event& event);
  std::optional<std::vector<uint8_t>> AnswerFind(std::span<const uint8_t> request);

  // Game thread. The transport must outlive the session's use of it.
  void StartAsHost(CEnetTransport* transport, const RSessionSettings& settings, const std::string& playerName);
  // Connects to the host at `host` and waits up to `timeout` to be let in.
  bool JoinAsGuest(CEnetTransport* transport, NetAddress host, const RSessionSettings& wanted,
                   const std::string& playerName, std::chrono::milliseconds timeout);
  // Stops handling events (before the transport closes).
  void Leave();
  // The session is over for this runner (the host left without handing
  // over, or this runner was let go).
  bool Ended();
  uint32_t OwnId();
  bool IsHost();
  // Every other player, in the order they joined.
  std::vector<std::pair<uint32_t, std::string>> Others();
  // To `target` (0: every other player); false when it cannot go.
  bool Send(uint32_t target, const RPacket& packet, bool reliable);

 private:
  struct RMember {
    uint32_t Id = 0;
    std::string Name;
    NetAddress Address;
    uint32_t Peer = 0;  // the host's connection to this guest; 0 while it is not (yet) connected
  };
  enum class JoinState { kNone, kConnecting, kListing, kJoined, kRefused };

  void OnConnected(const CEnetTransport::Event& e);
  void OnDisconnected(const CEnetTransport::Event& e);
  void OnReceived(const CEnetTransport::Event& e, const RFrame& f);
  void OnTick();
  void HostReceived(const CEnetTransport::Event& e, const RFrame& f);
  void GuestReceived(const RFrame& f);
  void AcceptJoin(const CEnetTransport::Event& e, const RFrame& f);
  void AcceptRejoin(const CEnetTransport::Event& e, const RFrame& f);
  void Refuse(uint32_t peer, RefuseReason reason);
  void HostLeft();
  void RemoveMember(uint32_t id);
  void Relay(uint32_t sender, uint32_t target, const RPacket& packet, bool reliable);
  bool SendFrame(uint32_t peer, const RFrame& f, bool reliable);
  RMember* Member(uint32_t id);
  RMember* MemberByPeer(uint32_t peer);
  bool Full() const;
  void PublishFindReply();

  std::shared_ptr<CTrafficStore> store_;
  CEnetTransport* transport_ = nullptr;
  std::mutex mutex_;
  std::condition_variable changed_;
  RSessionSettings settings_;
  std::vector<RMember> members_;  // in joining order, this runner included
  uint32_t ownId_ = 0;
  uint32_t hostId_ = 0;
  uint32_t highestId_ = 0;
  bool isHost_ = false;
  bool ended_ = false;
  bool leaving_ = false;
  // Guest side.
  JoinState join_ = JoinState::kNone;
  uint32_t hostPeer_ = 0;
  uint32_t membersToCome_ = 0;
  bool rejoining_ = false;
  // Host side: connections that have not said who they are yet, and the
  // time by which players must come back after the host changed.
  std::map<uint32_t, Clock::time_point> pending_;
  std::optional<Clock::time_point> rejoinDeadline_;

  std::mutex findMutex_;
  std::optional<RFindReply> findReply_;  // while hosting
};

}  // namespace vorlan
