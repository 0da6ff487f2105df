/*
 * Runs one player's side of a multiplayer session, as host or as guest. Guests send their packets
 * to the host, which relays them; what is meant for this player goes into the CTrafficStore. The
 * game thread calls the public methods while transport events arrive through OnEvent, and mutex_
 * guards the state they share. When the host goes, the players left move to the first one in their
 * list. findMutex_ guards only the prepared find reply and is taken after mutex_ where both are
 * held.
 */
#include "multiplayer/live_session.h"

#include <algorithm>

namespace vorlan {

namespace {

using Kind = CEnetTransport::Event::Kind;

// A connection has this long to say who it is.
constexpr auto kIntroductionTime = std::chrono::seconds(5);
// Players have this long to reach the new host after the host changed.
constexpr auto kRejoinTime = std::chrono::seconds(10);

}  // namespace

// Shared data is written straight into its slot, and an invalid index is dropped; other packets
// are queued in order of arrival. The session calls this while holding its own mutex_, so code
// that holds Mutex must not call into the session.
void CTrafficStore::Deliver(uint32_t sender, const RPacket& packet) {
  std::lock_guard<std::mutex> lock(Mutex);
  if (packet.Kind == kPacketSharedData) {
    if (CSharedData::ValidIndex(packet.Id)) Shared.Set(packet.Id, packet.Value);
    return;
  }
  Queue.Append(TMess{sender, packet.Kind, packet.Id, packet.Value});
}

CLiveSession::CLiveSession(std::shared_ptr<CTrafficStore> store) : store_(std::move(store)) {}

// --- Game thread ----------------------------------------------------------

void CLiveSession::StartAsHost(CEnetTransport* transport, const RSessionSettings& settings,
                               const std::string& playerName) {
  std::lock_guard<std::mutex> lock(mutex_);
  transport_ = transport;
  settings_ = settings;
  // The host is player 1, so the first guest accepted gets id 2.
  ownId_ = hostId_ = highestId_ = 1;
  isHost_ = true;
  join_ = JoinState::kJoined;
  // Peer 0 means no connection. This runner's own entry keeps it, which is how the sending loops
  // pass it over.
  members_.push_back(RMember{ownId_, playerName, transport->Bound(), 0});
  PublishFindReply();
}

// Blocks the calling thread until the host has listed its players, refuses, or the timeout passes.
// The wait releases mutex_ so that OnEvent can move join_ on; calling this from the thread that
// delivers events would therefore only run into the timeout.
bool CLiveSession::JoinAsGuest(CEnetTransport* transport, NetAddress host, const RSessionSettings& wanted,
                               const std::string& playerName, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  transport_ = transport;
  settings_ = wanted;
  join_ = JoinState::kConnecting;
  members_.push_back(RMember{0, playerName, transport->Bound(), 0});
  // mutex_ is held here, so the connected event cannot be handled before hostPeer_ is stored and
  // OnConnected can compare against it.
  hostPeer_ = transport->Connect(host);
  if (hostPeer_ == 0) return false;
  changed_.wait_for(lock, timeout, [this] { return join_ == JoinState::kJoined || join_ == JoinState::kRefused; });
  if (join_ != JoinState::kJoined) {
    // After a timeout this also makes a late welcome useless, since GuestReceived takes one only
    // while connecting.
    join_ = JoinState::kRefused;
    ended_ = true;
    return false;
  }
  return true;
}

void CLiveSession::Leave() {
  std::lock_guard<std::mutex> lock(mutex_);
  // From here OnEvent ignores whatever the transport still reports, and clearing the reply below
  // stops AnswerFind from offering the session.
  leaving_ = true;
  ended_ = true;
  std::lock_guard<std::mutex> findLock(findMutex_);
  findReply_.reset();
}

bool CLiveSession::Ended() {
  std::lock_guard<std::mutex> lock(mutex_);
  return ended_;
}

uint32_t CLiveSession::OwnId() {
  std::lock_guard<std::mutex> lock(mutex_);
  return ownId_;
}

bool CLiveSession::IsHost() {
  std::lock_guard<std::mutex> lock(mutex_);
  return isHost_;
}

std::vector<std::pair<uint32_t, std::string>> CLiveSession::Others() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::pair<uint32_t, std::string>> others;
  // The member list is not cleared when a session ends, so the end has to be tested here.
  if (ended_) return others;
  for (const RMember& m : members_)
    if (m.Id != ownId_) others.emplace_back(m.Id, m.Name);
  return others;
}

// Target 0 means everyone but the sender, and the own id delivers locally without the network.
// True means the packet was handed on, not that it arrived.
bool CLiveSession::Send(uint32_t target, const RPacket& packet, bool reliable) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (ended_ || join_ != JoinState::kJoined) return false;
  if (target == ownId_) {
    store_->Deliver(ownId_, packet);
    return true;
  }
  // Fails for a player who is not in the list, on the host and on a guest alike.
  if (target != 0 && Member(target) == nullptr) return false;
  if (isHost_) {
    if (target == 0) {
      Relay(ownId_, 0, packet, reliable);
      return true;
    }
    const RMember* m = Member(target);
    RFrame f;
    f.Type = FrameType::kDeliver;
    f.Player = ownId_;
    f.Packet = packet;
    // A player who has not yet come back after a host change is listed with peer 0 and cannot be
    // reached.
    return m->Peer != 0 && SendFrame(m->Peer, f, reliable);
  }
  RFrame f;
  f.Type = FrameType::kSend;
  // In a kSend frame Player is the target; in the kDeliver frame the host makes from it, Player is
  // the sender.
  f.Player = target;
  f.Packet = packet;
  // While the new host is being contacted packets are refused, not kept for later.
  return !rejoining_ && SendFrame(hostPeer_, f, reliable);
}

// --- Network thread ---------------------------------------------------------

void CLiveSession::OnEvent(const CEnetTransport::Event& e) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (leaving_ || transport_ == nullptr) return;
  switch (e.Type) {
    case Kind::kConnected:
      OnConnected(e);
      break;
    case Kind::kDisconnected:
      OnDisconnected(e);
      break;
    case Kind::kReceived:
      if (std::optional<RFrame> f = DecodeFrame(e.Data)) {
        OnReceived(e, *f);
      } else if (pending_.count(e.Peer) != 0) {
        // Unreadable data costs a connection its place only before it has introduced itself; from
        // a player it is ignored.
        transport_->Disconnect(e.Peer);
      }
      break;
    case Kind::kTick:
      OnTick();
      break;
  }
  // Wakes JoinAsGuest, which checks join_ again after each event.
  changed_.notify_all();
}

void CLiveSession::OnConnected(const CEnetTransport::Event& e) {
  if (!isHost_ && e.Peer == hostPeer_) {
    RFrame f;
    // A rejoin carries the id this player already has, so the new host can find it in its own
    // list.
    f.Type = rejoining_ ? FrameType::kRejoin : FrameType::kJoin;
    f.Game = settings_.Game;
    f.Session = settings_.Session;
    f.Player = ownId_;
    if (const RMember* me = Member(ownId_)) f.Name = me->Name;
    SendFrame(hostPeer_, f, true);
    // Cleared after the introduction is handed over, because the host takes the first frame of a
    // new connection as its introduction. Send works again from here.
    rejoining_ = false;
    return;
  }
  // Anyone may knock; only players of the session get in. A guest keeps
  // the door open too, for the players who come back when it becomes host.
  if (!ended_) pending_[e.Peer] = Clock::now();
}

void CLiveSession::OnDisconnected(const CEnetTransport::Event& e) {
  pending_.erase(e.Peer);
  if (!isHost_ && e.Peer == hostPeer_) {
    // Cleared before HostLeft, which may store the connection to the next host in it.
    hostPeer_ = 0;
    HostLeft();
    return;
  }
  if (RMember* m = MemberByPeer(e.Peer)) {
    if (isHost_) RemoveMember(m->Id);
  }
}

void CLiveSession::OnReceived(const CEnetTransport::Event& e, const RFrame& f) {
  // A player that came back to this runner as the new host is served even
  // before this runner has seen the old host go.
  if (isHost_ || pending_.count(e.Peer) != 0 || MemberByPeer(e.Peer) != nullptr) {
    HostReceived(e, f);
    return;
  }
  // Frames from a connection that is neither the host, a pending one nor a member are dropped.
  if (e.Peer == hostPeer_) GuestReceived(f);
}

// Treats the first frame of a pending connection as its introduction and later ones as packets to
// pass on. A rejoin is accepted even while this runner is still a guest, but a join needs the host
// role.
void CLiveSession::HostReceived(const CEnetTransport::Event& e, const RFrame& f) {
  if (pending_.count(e.Peer) != 0) {
    pending_.erase(e.Peer);
    if (f.Type == FrameType::kJoin && isHost_) {
      AcceptJoin(e, f);
    } else if (f.Type == FrameType::kRejoin) {
      AcceptRejoin(e, f);
    } else {
      transport_->Disconnect(e.Peer);
    }
    return;
  }
  // Only a player's own connection speaks for it.
  const RMember* from = MemberByPeer(e.Peer);
  if (from == nullptr || f.Type != FrameType::kSend) return;
  // The sender is taken from the connection, never from the frame, whose Player field names the
  // target.
  const uint32_t sender = from->Id;
  // With players 1, 2 and 3 and host 1, a packet from 2 to everyone is stored here and relayed to
  // 3 only. The relay keeps the reliability it arrived with.
  if (f.Player == 0) {
    store_->Deliver(sender, f.Packet);
    Relay(sender, 0, f.Packet, e.Reliable);
  } else if (f.Player == ownId_) {
    store_->Deliver(sender, f.Packet);
  } else {
    Relay(sender, f.Player, f.Packet, e.Reliable);
  }
}

// Admits a newcomer in a fixed order: welcome, the players already there, then news of the
// newcomer to the others. The welcome must go first, because a guest ignores member frames until
// it has one.
void CLiveSession::AcceptJoin(const CEnetTransport::Event& e, const RFrame& f) {
  if (f.Version != kSessionProtocol) return Refuse(e.Peer, RefuseReason::kBadRequest);
  if (f.Game != settings_.Game) return Refuse(e.Peer, RefuseReason::kOtherGame);
  if (f.Session != settings_.Session) return Refuse(e.Peer, RefuseReason::kOtherSession);
  if (Full()) return Refuse(e.Peer, RefuseReason::kFull);
  // Ids only rise and are not given out again when a player leaves.
  const uint32_t id = ++highestId_;
  RFrame welcome;
  welcome.Type = FrameType::kWelcome;
  welcome.Player = id;
  welcome.Host = ownId_;
  welcome.HighestId = highestId_;
  welcome.MigrateHost = settings_.MigrateHost;
  welcome.MaxPlayers = settings_.MaxPlayers;
  // Counts the players before the newcomer. With two there the guest gets 2 and is complete at
  // three entries, its own included.
  welcome.MemberCount = static_cast<uint32_t>(members_.size());
  welcome.Name = settings_.Name;
  SendFrame(e.Peer, welcome, true);
  for (const RMember& m : members_) {
    RFrame member;
    member.Type = FrameType::kMember;
    member.Player = m.Id;
    member.Name = m.Name;
    member.Ip = m.Address.Ip;
    member.Port = m.Address.Port;
    SendFrame(e.Peer, member, true);
  }
  RFrame joined;
  joined.Type = FrameType::kMember;
  joined.Player = id;
  joined.Name = f.Name;
  joined.Ip = e.Address.Ip;
  joined.Port = e.Address.Port;
  // Runs before the newcomer is added, so it gets no frame about itself. Adding it at the end
  // keeps the host's order the same as the guests'.
  for (const RMember& m : members_)
    if (m.Peer != 0) SendFrame(m.Peer, joined, true);
  members_.push_back(RMember{id, f.Name, e.Address, e.Peer});
  PublishFindReply();
}

void CLiveSession::AcceptRejoin(const CEnetTransport::Event& e, const RFrame& f) {
  // The address the old host saw this player at must be the one it calls
  // from: a player cannot take another's place.
  RMember* m = Member(f.Player);
  // A player already connected is turned away as well, so a second connection cannot replace the
  // first.
  if (f.Version != kSessionProtocol || f.Session != settings_.Session || m == nullptr || m->Peer != 0 ||
      m->Id == ownId_ || !(m->Address == e.Address)) {
    transport_->Disconnect(e.Peer);
    return;
  }
  // The player keeps its id and its place in the list, so the others need not be told.
  m->Peer = e.Peer;
}

void CLiveSession::Refuse(uint32_t peer, RefuseReason reason) {
  RFrame f;
  f.Type = FrameType::kRefuse;
  f.Reason = reason;
  SendFrame(peer, f, true);
  transport_->Disconnect(peer);
}

// Takes join_ from connecting through listing to joined; frames that do not fit the current state
// are ignored.
void CLiveSession::GuestReceived(const RFrame& f) {
  switch (f.Type) {
    case FrameType::kWelcome:
      if (join_ != JoinState::kConnecting) return;
      ownId_ = f.Player;
      hostId_ = f.Host;
      highestId_ = f.HighestId;
      settings_.MigrateHost = f.MigrateHost;
      settings_.MaxPlayers = f.MaxPlayers;
      settings_.Name = f.Name;
      // Until the welcome the list holds only this runner's own entry, so index 0 is that entry.
      members_[0].Id = ownId_;
      membersToCome_ = f.MemberCount;
      join_ = JoinState::kListing;
      break;
    case FrameType::kMember: {
      if (join_ != JoinState::kListing && join_ != JoinState::kJoined) return;
      // Ignores players already listed and id 0, which means everyone when used as a target, and
      // keeps the list within its limit.
      if (Member(f.Player) != nullptr || f.Player == 0 || members_.size() >= kMaxSessionPlayers) return;
      RMember m{f.Player, f.Name, {f.Ip, f.Port}, 0};
      if (join_ == JoinState::kListing) {
        // The players already there come before this runner.
        members_.insert(members_.end() - 1, m);
      } else {
        members_.push_back(m);
      }
      // Kept up to date on guests too: one that becomes host continues numbering from here, so no
      // id is used twice.
      highestId_ = std::max(highestId_, f.Player);
      break;
    }
    case FrameType::kLeft:
      if (f.Player != ownId_) RemoveMember(f.Player);
      break;
    case FrameType::kDeliver:
      if (join_ == JoinState::kJoined) store_->Deliver(f.Player, f.Packet);
      break;
    case FrameType::kRefuse:
      join_ = JoinState::kRefused;
      break;
    default:
      break;
  }
  // The extra one is this runner's own entry. A welcome that announces no players completes the
  // join at once.
  if (join_ == JoinState::kListing && members_.size() >= static_cast<size_t>(membersToCome_) + 1) {
    join_ = JoinState::kJoined;
    // A host that sent fewer players than it announced is not waited for.
    membersToCome_ = 0;
  }
}

// Ends the session or moves it to the next host. It can run again if the connection to that host
// ends as well: hostId_ then names the lost one, which is erased, and the following player is
// tried.
void CLiveSession::HostLeft() {
  // Losing the host during the join counts as a refusal, which also releases JoinAsGuest.
  if (join_ != JoinState::kJoined) {
    join_ = JoinState::kRefused;
    ended_ = true;
    return;
  }
  members_.erase(std::remove_if(members_.begin(), members_.end(), [&](const RMember& m) { return m.Id == hostId_; }),
                 members_.end());
  if (!settings_.MigrateHost || members_.empty()) {
    ended_ = true;
    return;
  }
  // Every player holds the same list in the same order, so all agree on
  // the first one without a word.
  const RMember& next = members_.front();
  hostId_ = next.Id;
  if (next.Id == ownId_) {
    isHost_ = true;
    rejoining_ = false;
    // The others are still listed, most likely with peer 0; OnTick removes those who have not
    // rejoined by this time.
    rejoinDeadline_ = Clock::now() + kRejoinTime;
    PublishFindReply();
    return;
  }
  // Makes OnConnected introduce this player with a rejoin and Send refuse packets until then.
  rejoining_ = true;
  hostPeer_ = transport_->Connect(next.Address);
  if (hostPeer_ == 0) ended_ = true;
}

void CLiveSession::OnTick() {
  const auto now = Clock::now();
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (now - it->second > kIntroductionTime) {
      transport_->Disconnect(it->first);
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  if (isHost_ && rejoinDeadline_ && now > *rejoinDeadline_) {
    // Cleared so that the check for missing players runs once per host change.
    rejoinDeadline_.reset();
    // The ids are collected first because RemoveMember erases from members_, which would break a
    // loop running over it.
    std::vector<uint32_t> gone;
    for (const RMember& m : members_)
      if (m.Id != ownId_ && m.Peer == 0) gone.push_back(m.Id);
    for (uint32_t id : gone) RemoveMember(id);
  }
}

// A guest only shortens its list; the host also tells the connected players. An unknown id changes
// nothing and is not announced. The id is passed by value, so it outlives the erased entry it may
// come from.
void CLiveSession::RemoveMember(uint32_t id) {
  const size_t before = members_.size();
  members_.erase(std::remove_if(members_.begin(), members_.end(), [&](const RMember& m) { return m.Id == id; }),
                 members_.end());
  if (!isHost_ || members_.size() == before) return;
  RFrame left;
  left.Type = FrameType::kLeft;
  left.Player = id;
  for (const RMember& m : members_)
    if (m.Peer != 0) SendFrame(m.Peer, left, true);
  PublishFindReply();
}

// Sends to each connected player except the sender for target 0, otherwise to the target alone. A
// target without a connection gets nothing, and no failure is reported.
void CLiveSession::Relay(uint32_t sender, uint32_t target, const RPacket& packet, bool reliable) {
  RFrame f;
  f.Type = FrameType::kDeliver;
  f.Player = sender;
  f.Packet = packet;
  for (const RMember& m : members_) {
    if (m.Peer == 0) continue;
    if (target == 0 ? m.Id != sender : m.Id == target) SendFrame(m.Peer, f, reliable);
  }
}

bool CLiveSession::SendFrame(uint32_t peer, const RFrame& f, bool reliable) {
  const std::vector<uint8_t> bytes = EncodeFrame(f);
  return transport_->Send(peer, bytes, reliable);
}

// The pointer is good only until members_ next grows or shrinks, and mutex_ must be held.
CLiveSession::RMember* CLiveSession::Member(uint32_t id) {
  for (RMember& m : members_)
    if (m.Id == id) return &m;
  return nullptr;
}

CLiveSession::RMember* CLiveSession::MemberByPeer(uint32_t peer) {
  // Without this, 0 would match this runner's own entry or a player who has not come back.
  if (peer == 0) return nullptr;
  for (RMember& m : members_)
    if (m.Peer == peer) return &m;
  return nullptr;
}

// A MaxPlayers of 0 sets no limit of its own, and a larger one is cut to kMaxSessionPlayers. The
// host counts as a player.
bool CLiveSession::Full() const {
  const uint32_t cap = settings_.MaxPlayers == 0 ? kMaxSessionPlayers : std::min(settings_.MaxPlayers, kMaxSessionPlayers);
  return members_.size() >= cap;
}

// Prepares the answer to find requests in advance. It must run again, with mutex_ held, after a
// change to the member list or the host role, or searchers see old numbers.
void CLiveSession::PublishFindReply() {
  std::lock_guard<std::mutex> lock(findMutex_);
  if (!isHost_ || ended_) {
    findReply_.reset();
    return;
  }
  RFindReply r;
  r.Game = settings_.Game;
  r.Session = settings_.Session;
  r.Port = transport_->Bound().Port;
  r.Players = static_cast<uint32_t>(members_.size());
  r.MaxPlayers = settings_.MaxPlayers;
  r.Name = settings_.Name;
  findReply_ = std::move(r);
}

// Takes findMutex_ alone, so a search does not wait for work done under mutex_. Unreadable
// requests get no answer, nor does a guest or an ended session.
std::optional<std::vector<uint8_t>> CLiveSession::AnswerFind(std::span<const uint8_t> request) {
  std::optional<RGuid> game = DecodeFindRequest(request);
  if (!game) return std::nullopt;
  std::lock_guard<std::mutex> lock(findMutex_);
  // Sessions of other games stay unseen.
  if (!findReply_ || findReply_->Game != *game) return std::nullopt;
  return EncodeFindReply(*findReply_);
}

}  // namespace vorlan
