// Messages between two processes on the loopback: the round trip of one
// guaranteed message (host to guest and back) and guaranteed messages per
// second from host to guest. The peer: the round trip of one bare UDP
// datagram between the same two processes, which no session can beat.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "multiplayer/multiplayer.h"

namespace vorlan {
namespace {

// Measures a host in this process against a guest in a forked child, both held by one Pair that
// lives until the program ends. The first benchmark to call SharedPair forks the child and waits
// for it to join; if that fails, ready stays false and the benchmarks skip. The guest answers each
// ping, but a whole flood only once, at its end mark. Await takes whatever message comes next, so
// a benchmark must take one answer before it asks for another.
constexpr int32_t kPing = 1, kFlood = 2, kFloodEnd = 3, kQuit = 9;

// Port 0 lets the system choose a free port; on return, port holds the number actually bound, in
// host byte order.
int BoundUdpSocket(uint16_t& port) {
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return fd;
}

// Waits for a message from anyone, polling as a game's step would but
// without the step's pause.
bool Await(CMultiplayer& mp, int seconds = 10) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  // The message taken is then read through Current(). The deadline counts from the call and is
  // checked only when no message was waiting.
  while (!mp.TakeMessage(0)) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::yield();
  }
  return true;
}

// The guest process: echoes pings, counts floods, echoes datagrams.
[[noreturn]] void RunGuest(uint16_t sessionPort, int udp) {
  std::thread echo([udp] {
    char buffer[64];
    sockaddr_in from{};
    socklen_t len = sizeof from;
    for (;;) {
      const ssize_t n = recvfrom(udp, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
      if (n > 0) sendto(udp, buffer, static_cast<size_t>(n), 0, reinterpret_cast<sockaddr*>(&from), len);
    }
  });
  echo.detach();
  CMultiplayer mp;
  mp.InitTcpip("127.0.0.1:" + std::to_string(sessionPort));
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The child starts before the host has created its session, so the search may find nothing at
  // first and is repeated for up to 20 seconds.
  while (!(mp.FindSessions(RGuid{}) > 0 && mp.JoinSession(RGuid{}, 0, "guest")))
    if (std::chrono::steady_clock::now() > until) std::_Exit(1);
  int64_t flooded = 0;
  for (;;) {
    // A guest that gets no session message for 60 seconds ends itself; datagrams to the echo
    // thread do not count.
    if (!Await(mp, 60)) std::_Exit(1);
    const TMess m = mp.Current();
    if (m.Id == kPing) mp.SendMessage(m.Sender, kPing, m.Value, true);
    if (m.Id == kFlood) ++flooded;
    if (m.Id == kFloodEnd) {
      mp.SendMessage(m.Sender, kFloodEnd, RWireValue::Number(static_cast<double>(flooded)), true);
      flooded = 0;
    }
    if (m.Id == kQuit) break;
  }
  mp.End();
  // _Exit runs no destructors or exit handlers, which would include those copied from the
  // benchmark process by fork; hence the End() before it. It also stops the endless echo thread.
  std::_Exit(0);
}

// The host here, the guest in a child process; made once for all runs.
struct Pair {
  CMultiplayer host;
  pid_t child = -1;
  int udp = -1;
  uint16_t udpPort = 0;
  bool ready = false;

  Pair() {
    uint16_t sessionPort = 0;
    // Binding and closing at once only learns a free port number, which both processes know after
    // the fork.
    close(BoundUdpSocket(sessionPort));
    uint16_t guestUdpPort = 0;
    // Bound before the fork, so that the child inherits the socket and the host already knows its
    // port.
    const int guestUdp = BoundUdpSocket(guestUdpPort);
    child = fork();
    if (child == 0) RunGuest(sessionPort, guestUdp);
    close(guestUdp);
    udpPort = guestUdpPort;
    uint16_t own = 0;
    udp = BoundUdpSocket(own);
    host.InitTcpip("127.0.0.1:" + std::to_string(sessionPort));
    if (!host.CreateSession(RGuid{}, "bench", 2, "host")) return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (host.FindPlayers() < 2)
      if (std::chrono::steady_clock::now() > until) return;
    ready = true;
  }
  ~Pair() {
    if (ready) host.SendMessage(GuestId(), kQuit, RWireValue::Number(0), true);
    host.End();
    if (child > 0) waitpid(child, nullptr, 0);
    close(udp);
  }
  uint32_t GuestId() { return host.Players().size() > 1 ? host.Players()[1].first : 0; }
};

Pair& SharedPair() {
  static Pair pair;
  return pair;
}

void BM_MplayRoundTrip(benchmark::State& state) {
  Pair& p = SharedPair();
  if (!p.ready) return state.SkipWithError("the guest did not join");
  const uint32_t guest = p.GuestId();
  for (auto _ : state) {
    p.host.SendMessage(guest, kPing, RWireValue::Number(1), true);
    if (!Await(p.host)) return state.SkipWithError("no echo");
  }
}
// Real time, because much of a round trip is spent in the guest process, which this process's CPU
// time leaves out.
BENCHMARK(BM_MplayRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_UdpRoundTrip(benchmark::State& state) {
  Pair& p = SharedPair();
  if (!p.ready) return state.SkipWithError("the guest did not join");
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(p.udpPort);
  char buffer[16] = "ping";
  for (auto _ : state) {
    sendto(p.udp, buffer, 14, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    if (recv(p.udp, buffer, sizeof buffer, 0) <= 0) return state.SkipWithError("no echo");
  }
}
BENCHMARK(BM_UdpRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_MplayMessagesPerSecond(benchmark::State& state) {
  Pair& p = SharedPair();
  if (!p.ready) return state.SkipWithError("the guest did not join");
  const uint32_t guest = p.GuestId();
  const int64_t burst = state.range(0);
  int64_t delivered = 0;
  for (auto _ : state) {
    for (int64_t i = 0; i < burst; ++i) p.host.SendMessage(guest, kFlood, RWireValue::Number(static_cast<double>(i)), true);
    p.host.SendMessage(guest, kFloodEnd, RWireValue::Number(0), true);
    if (!Await(p.host)) return state.SkipWithError("no answer");
    // This is the guest's answer to the end mark: 1000 when a burst of 1000 was taken before it.
    // The rate thus counts messages that arrived, not messages sent.
    delivered += static_cast<int64_t>(p.host.Current().Value.Real);
  }
  state.SetItemsProcessed(delivered);
}
BENCHMARK(BM_MplayMessagesPerSecond)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vorlan
