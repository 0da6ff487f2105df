#pragma once
// One ENet host serviced by its own thread: connections to peers, reliable
// and unreliable packets, and datagrams that are not ENet's own (finding
// sessions) answered on the same port. Peers are named by handles that are
// never reused. Events reach the handler on the network thread, with no
// lock of the transport held, so the handler may send.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "platform/network.h"

struct _ENetHost;
struct _ENetEvent;

namespace vorlan {

class CEnetTransport {
 public:
  struct Event {
    enum class Kind { kConnected, kDisconnected, kReceived, kTick };
    Kind Type = Kind::kTick;
    uint32_t Peer = 0;
    NetAddress Address;
    bool Reliable = false;
    std::vector<uint8_t> Data;
  };
  using Handler = std::function<void(const Event&)>;
  // Called on the network thread with the transport's lock held (it must
  // not call the transport): the reply to a datagram that is not ENet's,
  // or none.
  using Responder = std::function<std::optional<std::vector<uint8_t>>(std::span<const uint8_t>)>;

  CEnetTransport() = default;
  ~CEnetTransport();
  CEnetTransport(const CEnetTransport&) = delete;
  CEnetTransport& operator=(const CEnetTransport&) = delete;

  // Binds (port 0: any free port) and starts the thread. `handler` also
  // gets a kTick event about ten times a second.
  bool Open(NetAddress bind, size_t peerLimit, Handler handler, Responder responder);
  // Where it is bound (the port chosen when 0 was asked for).
  NetAddress Bound() const { return bound_; }
  // Starts connecting; kConnected or kDisconnected follows. 0 on failure.
  uint32_t Connect(NetAddress to);
  bool Send(uint32_t peer, std::span<const uint8_t> bytes, bool reliable);
  // Once the packets queued for it have gone; kDisconnected follows.
  void Disconnect(uint32_t peer);
  // Disconnects every peer, waits up to `lingerMs` for them to confirm,
  // stops the thread and releases the host. Must not be called from the
  // handler.
  void Close(int lingerMs = 1000);

 private:
  void Run();
  void Collect(_ENetEvent& event, std::vector<Event>& out);
  static int Intercept(_ENetHost* host, _ENetEvent* event);

  mutable std::mutex mutex_;
  _ENetHost* host_ = nullptr;
  NetAddress bound_;
  Handler handler_;
  Responder responder_;
  std::map<uint32_t, void*> peers_;  // handle -> ENetPeer
  uint32_t nextHandle_ = 1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace vorlan
