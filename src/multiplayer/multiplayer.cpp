/*
 * Runs the game thread's side of multiplayer: choosing the provider, finding, creating or joining
 * a session, and exchanging messages and shared data through it. Each session gets a fresh
 * transport and live session, which are opened and closed together. The traffic store outlives
 * them and is shared with the network thread, so it is touched only under its mutex. Calls that
 * need a session ask SessionStatus first, which also clears away one that ended by itself.
 */
#include "multiplayer/multiplayer.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <random>

#include "platform/enet_transport.h"

namespace vorlan {

namespace {

// Finding asks for this long: a named host answers at once, the local
// network gets the whole time.
constexpr int kFindHostMs = 1000;
constexpr int kFindBroadcastMs = 500;
constexpr size_t kMaxFoundSessions = 64;
constexpr auto kJoinTime = std::chrono::seconds(5);
// Room for connections that are refused or have not said who they are.
constexpr size_t kSparePeers = 8;

// Keeps the low byte of each random draw. FindSessions tells sessions apart by this value alone.
RGuid NewSessionGuid() {
  std::random_device random;
  RGuid g;
  for (uint8_t& b : g) b = static_cast<uint8_t>(random());
  return g;
}

// Where a search of the local network goes: the broadcast address, unless
// VORLAN_MPLAY_BROADCAST names another (tests keep to the loopback).
uint32_t BroadcastIp() {
  uint32_t ip = kBroadcastIp;
  // A variable that is set but empty counts as unset.
  if (const char* redirect = std::getenv("VORLAN_MPLAY_BROADCAST"); redirect != nullptr && *redirect != 0)
    ResolveIpv4(redirect, ip);
  return ip;
}

}  // namespace

RTcpipAddress ParseTcpipAddress(std::string_view address) {
  RTcpipAddress a;
  const size_t colon = address.find(':');
  a.Host = std::string(address.substr(0, colon));
  if (colon == std::string_view::npos) return a;
  const std::string_view text = address.substr(colon + 1, 99);
  int port = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  // The end check refuses trailing text such as "80x", which from_chars alone would accept as 80.
  if (error == std::errc() && end == text.data() + text.size() && port >= 1 && port <= 65535)
    a.Port = static_cast<uint16_t>(port);
  return a;
}

CMultiplayer::CMultiplayer() : store_(std::make_shared<CTrafficStore>()) {}

CMultiplayer::~CMultiplayer() { End(); }

bool CMultiplayer::InitTcpip(std::string_view address) {
  // A second call is refused until End has dropped the provider, so the address cannot change
  // under an open session.
  if (connectStatus_ != connect_status::kNone) return false;
  address_ = ParseTcpipAddress(address);
  connectStatus_ = connect_status::kTcpip;
  return true;
}

void CMultiplayer::End() {
  if (connectStatus_ == connect_status::kNone) return;
  EndSession();
  connectStatus_ = connect_status::kNone;
}

bool CMultiplayer::OpenTransport(NetAddress bind) {
  auto transport = std::make_unique<CEnetTransport>();
  // Both callbacks own a share of the session, so it exists for as long as the transport keeps
  // them. Every session is given the same store, so messages that have arrived can still be taken
  // after the session closes.
  auto live = std::make_shared<CLiveSession>(store_);
  const bool opened = transport->Open(
      bind, kMaxSessionPlayers + kSparePeers, [live](const CEnetTransport::Event& e) { live->OnEvent(e); },
      [live](std::span<const uint8_t> request) { return live->AnswerFind(request); });
  // The members are still untouched here, so CreateSession can try again with another address.
  if (!opened) return false;
  transport_ = std::move(transport);
  live_ = std::move(live);
  return true;
}

void CMultiplayer::CloseSession() {
  // The order matters: the session holds a plain pointer to the transport, so it must stop
  // handling events before the transport is closed and destroyed.
  if (live_) live_->Leave();
  if (transport_) transport_->Close();
  transport_.reset();
  live_.reset();
}

bool CMultiplayer::CreateSession(const RGuid& game, const std::string& name, int32_t maxPlayers,
                                 const std::string& playerName) {
  // Asks SessionStatus() rather than the field, so that a session the host has already ended does
  // not block a new one.
  if (connectStatus_ == connect_status::kNone || SessionStatus() != session_status::kNone) return false;
  // A session listens where the address says when that is this machine,
  // else on every interface.
  uint32_t ip = 0;
  // Falls through to every interface when the host is empty, does not resolve, or cannot be opened
  // here, as with another machine's address.
  const bool bound = !address_.Host.empty() && ResolveIpv4(address_.Host, ip) && OpenTransport({ip, address_.Port});
  if (!bound && !OpenTransport({0, address_.Port})) return false;
  RSessionSettings settings;
  settings.Game = game;
  settings.Session = NewSessionGuid();
  settings.Name = name.substr(0, kMaxNameLength);
  // Zero or less becomes 0, which leaves only the general cap; larger requests are cut to it.
  // Testing for 1 first keeps a negative number from turning into a huge unsigned one.
  settings.MaxPlayers = maxPlayers >= 1 ? std::min<uint32_t>(static_cast<uint32_t>(maxPlayers), kMaxSessionPlayers) : 0;
  settings.MigrateHost = MigrateHost;
  live_->StartAsHost(transport_.get(), settings, playerName.substr(0, kMaxNameLength));
  ownName_ = playerName;
  sessionStatus_ = session_status::kHost;
  return true;
}

// Waits for replies on the calling thread. The list is rebuilt each time, so the numbers given to
// SessionName and JoinSession refer to the latest search.
int32_t CMultiplayer::FindSessions(const RGuid& game) {
  if (connectStatus_ == connect_status::kNone) return 0;
  sessions_.clear();
  NetAddress to{0, address_.Port};
  const bool broadcast = address_.Host.empty();
  if (broadcast) {
    to.Ip = BroadcastIp();
  } else if (!ResolveIpv4(address_.Host, to.Ip)) {
    return 0;
  }
  const std::vector<uint8_t> request = EncodeFindRequest(game);
  for (RDatagram& d : AskByDatagram(to, request, broadcast ? kFindBroadcastMs : kFindHostMs, !broadcast,
                                    kFindDatagramSize, kMaxFoundSessions)) {
    std::optional<RFindReply> reply = DecodeFindReply(d.Bytes);
    // Replies that do not decode or belong to another game are skipped without ending the search.
    if (!reply || reply->Game != game) continue;
    // Only sessions that take another player are listed.
    if (reply->MaxPlayers != 0 && reply->Players >= reply->MaxPlayers) continue;
    bool seen = false;
    // One session may answer more than once; the first reply is kept, with the address it came
    // from.
    for (const RFound& f : sessions_) seen = seen || f.Reply.Session == reply->Session;
    // The reply supplies only the port; the IP is the one the datagram came from. The port must be
    // read before the reply is moved into the list.
    const NetAddress where{d.From.Ip, reply->Port};
    if (!seen) sessions_.push_back(RFound{std::move(*reply), where});
  }
  return static_cast<int32_t>(sessions_.size());
}

std::string CMultiplayer::SessionName(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= sessions_.size()) return "";
  return sessions_[static_cast<size_t>(index)].Reply.Name;
}

bool CMultiplayer::JoinSession(const RGuid& game, int32_t index, const std::string& playerName) {
  if (connectStatus_ == connect_status::kNone || SessionStatus() != session_status::kNone) return false;
  if (index < 0 || static_cast<size_t>(index) >= sessions_.size()) return false;
  const RFound found = sessions_[static_cast<size_t>(index)];
  // Bound to the interface that leads to the host, so that a session on
  // the loopback stays there.
  if (!OpenTransport({LocalAddressToward(found.Address.Ip), 0})) return false;
  RSessionSettings wanted;
  wanted.Game = game;
  wanted.Session = found.Reply.Session;
  wanted.Name = found.Reply.Name;
  // Blocks the game thread for up to five seconds. On failure the transport just opened has to be
  // closed again; the status was never changed.
  if (!live_->JoinAsGuest(transport_.get(), found.Address, wanted, playerName.substr(0, kMaxNameLength), kJoinTime)) {
    CloseSession();
    return false;
  }
  ownName_ = playerName;
  sessionStatus_ = session_status::kJoined;
  return true;
}

int32_t CMultiplayer::SessionStatus() {
  // A session the host ended (or that could not go on) ends here too.
  if (sessionStatus_ != session_status::kNone && (!live_ || live_->Ended())) EndSession();
  return sessionStatus_;
}

bool CMultiplayer::InSession() {
  return connectStatus_ != connect_status::kNone && SessionStatus() != session_status::kNone;
}

// Found sessions, the player list and waiting messages are kept; only the connection and the
// status go.
void CMultiplayer::EndSession() {
  CloseSession();
  sessionStatus_ = session_status::kNone;
}

// The list is cleared before the session check, so outside a session it ends up empty. Others()
// leaves this runner out, so it is added first.
int32_t CMultiplayer::FindPlayers() {
  players_.clear();
  if (!InSession()) return 0;
  players_.emplace_back(live_->OwnId(), ownName_);
  for (auto& other : live_->Others()) players_.push_back(std::move(other));
  return static_cast<int32_t>(players_.size());
}

// Rebuilding can renumber the list the game reads by index. With duplicate names the first entry
// wins, this runner's own included; `id` is left alone when nothing matches.
bool CMultiplayer::PlayerByName(std::string_view name, uint32_t& id) {
  FindPlayers();
  for (const auto& [playerId, playerName] : players_) {
    if (playerName == name) {
      id = playerId;
      return true;
    }
  }
  return false;
}

bool CMultiplayer::SendMessage(uint32_t player, int32_t id, const RWireValue& value, bool guaranteed) {
  if (!InSession()) return false;
  return live_->Send(player, RPacket{kPacketMessage, id, value}, guaranteed);
}

bool CMultiplayer::WriteData(int32_t index, const RWireValue& value) {
  if (!InSession() || !CSharedData::ValidIndex(index)) return false;
  // A value that could not be sent is not stored either. The store's mutex is taken only after
  // Send has returned, because the lock order puts the session's lock before it.
  if (!live_->Send(0, RPacket{kPacketSharedData, index, value}, GuaranteedData)) return false;
  std::lock_guard<std::mutex> lock(store_->Mutex);
  store_->Shared.Set(index, value);
  return true;
}

RWireValue CMultiplayer::ReadData(int32_t index) {
  if (!InSession() || !CSharedData::ValidIndex(index)) return RWireValue{};
  std::lock_guard<std::mutex> lock(store_->Mutex);
  // Copied out while the lock is held: Get returns a reference into an array that the network
  // thread may grow.
  return store_->Shared.Get(index);
}

// When nothing is waiting, the current message stays the one taken before.
bool CMultiplayer::TakeMessage(uint32_t player) {
  std::lock_guard<std::mutex> lock(store_->Mutex);
  return store_->Queue.Take(player, current_);
}

int32_t CMultiplayer::CountMessages(uint32_t player) {
  std::lock_guard<std::mutex> lock(store_->Mutex);
  return store_->Queue.Count(player);
}

void CMultiplayer::ClearMessages(uint32_t player) {
  std::lock_guard<std::mutex> lock(store_->Mutex);
  store_->Queue.Clear(player);
}

std::string CMultiplayer::CurrentSenderName() const {
  // Searches the list as last built, so a sender who joined since then is not found until
  // FindPlayers runs again.
  for (const auto& [id, name] : players_)
    if (id == current_.Sender) return name;
  return "(unknown)";
}

}  // namespace vorlan
