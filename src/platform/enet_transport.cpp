/*
 * Runs an ENet host on a thread of its own and turns what happens there into Event values. Open
 * makes the host and starts Run, which services ENet under mutex_, gathers events through Collect
 * and calls the handler once the lock is released. Connect, Send and Disconnect take the same
 * mutex, because an ENet host is not thread-safe. A handle ties the two sides together: it is the
 * key in peers_ and is stored in the ENet peer's data field, with 0 for no peer.
 */
#include "platform/enet_transport.h"

#include <enet/enet.h>

#include <chrono>
#include <cstdlib>

namespace vorlan {

namespace {

// The largest packet a peer may send us; our own are far below it.
constexpr size_t kMaxEnetPacket = 64 * 1024;
constexpr int kTickMs = 100;

// ENet's intercept callback gets no user pointer, so Run leaves its responder here while it
// services the host. Being per thread, it keeps several transports apart.
thread_local CEnetTransport::Responder* tResponder = nullptr;

// The result of the first call sticks: after a failure, every later Open fails too.
bool InitializeEnet() {
  static const bool ok = [] {
    if (enet_initialize() != 0) return false;
    std::atexit(enet_deinitialize);
    return true;
  }();
  return ok;
}

// ENet keeps the address in network byte order but the port in host order, so only the address is
// swapped.
NetAddress FromEnet(const ENetAddress& a) { return {ENET_NET_TO_HOST_32(a.host), a.port}; }

ENetAddress ToEnet(NetAddress a) {
  ENetAddress e{};
  e.host = ENET_HOST_TO_NET_32(a.Ip);
  e.port = a.Port;
  return e;
}

// The data field holds the number itself, not an address to follow; null reads as handle 0.
uint32_t HandleOf(const ENetPeer* peer) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(peer->data));
}

}  // namespace

CEnetTransport::~CEnetTransport() { Close(0); }

bool CEnetTransport::Open(NetAddress bind, size_t peerLimit, Handler handler, Responder responder) {
  if (host_ != nullptr || !InitializeEnet()) return false;
  ENetAddress address = ToEnet(bind);
  // One channel, which is why Send uses channel 0; the two zeros leave the bandwidth unlimited.
  ENetHost* host = enet_host_create(&address, peerLimit, 1, 0, 0);
  if (host == nullptr) return false;
  host->maximumPacketSize = kMaxEnetPacket;
  host->intercept = &CEnetTransport::Intercept;
  host_ = host;
  bound_ = FromEnet(host->address);
  handler_ = std::move(handler);
  responder_ = std::move(responder);
  stop_ = false;
  // Started last, since Run uses host_, handler_ and responder_ at once.
  thread_ = std::thread([this] { Run(); });
  return true;
}

// ENet calls this for each datagram before parsing it, its own included, so the responder must
// return none for those. Returning 0 lets ENet go on with the datagram; 1 marks it as dealt with.
int CEnetTransport::Intercept(_ENetHost* host, _ENetEvent*) {
  if (tResponder == nullptr || !*tResponder) return 0;
  std::optional<std::vector<uint8_t>> reply =
      (*tResponder)(std::span<const uint8_t>(host->receivedData, host->receivedDataLength));
  if (!reply) return 0;
  ENetBuffer buffer;
  buffer.data = reply->data();
  buffer.dataLength = reply->size();
  enet_socket_send(host->socket, &host->receivedAddress, &buffer, 1);
  return 1;
}

void CEnetTransport::Collect(ENetEvent& e, std::vector<Event>& out) {
  Event ev;
  ev.Address = FromEnet(e.peer->address);
  switch (e.type) {
    case ENET_EVENT_TYPE_CONNECT:
      // Peers dialled by Connect have their handle already; null data means the other side dialled
      // us.
      if (e.peer->data == nullptr) {
        const uint32_t handle = nextHandle_++;
        e.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(handle));
        peers_[handle] = e.peer;
      }
      ev.Type = Event::Kind::kConnected;
      ev.Peer = HandleOf(e.peer);
      break;
    case ENET_EVENT_TYPE_DISCONNECT:
      ev.Type = Event::Kind::kDisconnected;
      ev.Peer = HandleOf(e.peer);
      peers_.erase(ev.Peer);
      // ENet reuses peer slots, and a handle left here would pass to the next connection.
      e.peer->data = nullptr;
      // A peer that never got a handle was never announced.
      if (ev.Peer == 0) return;
      break;
    case ENET_EVENT_TYPE_RECEIVE:
      ev.Type = Event::Kind::kReceived;
      ev.Peer = HandleOf(e.peer);
      ev.Reliable = (e.packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0;
      // Copied because the handler runs later, after the packet is destroyed.
      ev.Data.assign(e.packet->data, e.packet->data + e.packet->dataLength);
      enet_packet_destroy(e.packet);
      if (ev.Peer == 0) return;
      break;
    default:
      return;
  }
  out.push_back(std::move(ev));
}

void CEnetTransport::Run() {
  using Clock = std::chrono::steady_clock;
  std::vector<Event> events;
  auto nextTick = Clock::now();
  while (!stop_) {
    ENetSocket socket;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      tResponder = &responder_;
      ENetEvent e;
      while (enet_host_service(host_, &e, 0) > 0) Collect(e, events);
      tResponder = nullptr;
      // Read under the lock so that the wait below can do without it, leaving other threads free
      // to send.
      socket = host_->socket;
    }
    for (const Event& ev : events) handler_(ev);
    events.clear();
    if (Clock::now() >= nextTick) {
      // Counted from now, so a slow handler delays ticks instead of bunching them: a tick due at
      // 100 ms but reached at 250 ms puts the next at 350 ms.
      nextTick = Clock::now() + std::chrono::milliseconds(kTickMs);
      handler_(Event{});
    }
    // Wakes for arriving datagrams; the short time-out keeps resends and
    // keep-alives going.
    enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
    enet_socket_wait(socket, &condition, 5);
  }
}

// The handle is returned before the other side has answered; until the connection stands, Send
// with it returns false.
uint32_t CEnetTransport::Connect(NetAddress to) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (host_ == nullptr) return 0;
  ENetAddress address = ToEnet(to);
  ENetPeer* peer = enet_host_connect(host_, &address, 1, 0);
  if (peer == nullptr) return 0;
  const uint32_t handle = nextHandle_++;
  peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(handle));
  peers_[handle] = peer;
  enet_host_flush(host_);
  return handle;
}

bool CEnetTransport::Send(uint32_t handle, std::span<const uint8_t> bytes, bool reliable) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = peers_.find(handle);
  if (host_ == nullptr || it == peers_.end()) return false;
  auto* peer = static_cast<ENetPeer*>(it->second);
  if (peer->state != ENET_PEER_STATE_CONNECTED) return false;
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
  if (packet == nullptr) return false;
  // ENet owns the packet only after a successful send; otherwise it is still ours to destroy.
  if (enet_peer_send(peer, 0, packet) != 0) {
    enet_packet_destroy(packet);
    return false;
  }
  enet_host_flush(host_);
  return true;
}

// The handle stays in peers_ until Collect sees the disconnect event, which is what Close waits
// for.
void CEnetTransport::Disconnect(uint32_t handle) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = peers_.find(handle);
  if (host_ == nullptr || it == peers_.end()) return;
  enet_peer_disconnect_later(static_cast<ENetPeer*>(it->second), 0);
  enet_host_flush(host_);
}

void CEnetTransport::Close(int lingerMs) {
  if (host_ == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [handle, peer] : peers_) enet_peer_disconnect_later(static_cast<ENetPeer*>(peer), 0);
    enet_host_flush(host_);
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(lingerMs);
  // Run must still be going here, as it takes in the confirmations and empties peers_. The lock is
  // dropped between looks to let it.
  while (std::chrono::steady_clock::now() < until) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (peers_.empty()) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  stop_ = true;
  // Joined without the lock, which Run may need to finish its last round.
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  // Peers still there hear of it by their time-out; destroying resets them.
  enet_host_destroy(host_);
  host_ = nullptr;
  peers_.clear();
}

}  // namespace vorlan
