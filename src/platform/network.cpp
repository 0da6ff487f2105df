/*
 * Finds IPv4 addresses and runs a request-and-reply exchange over UDP. Addresses and ports are
 * held in host byte order and turned around only where they meet the socket calls. AskByDatagram
 * uses LocalAddressToward to choose the interface it listens on, then sends and collects until its
 * time or its limits run out. Failures come back as false, 0, an empty string or an empty list.
 */
#include "platform/network.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace vorlan {

namespace {

sockaddr_in ToSockaddr(NetAddress a) {
  sockaddr_in s{};
  s.sin_family = AF_INET;
  s.sin_addr.s_addr = htonl(a.Ip);
  s.sin_port = htons(a.Port);
  return s;
}

// Closes the descriptor when it goes out of scope.
struct SocketGuard {
  int fd;
  ~SocketGuard() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

// Dotted addresses are taken as they are, without a lookup. For names the resolver's first IPv4
// answer is used; on failure `ip` is untouched.
bool ResolveIpv4(const std::string& name, uint32_t& ip) {
  in_addr parsed{};
  if (inet_pton(AF_INET, name.c_str(), &parsed) == 1) {
    ip = ntohl(parsed.s_addr);
    return true;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (name.empty() || getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return false;
  ip = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
  freeaddrinfo(found);
  return true;
}

// The highest byte comes first: 0x7F000001 gives 127.0.0.1.
std::string DottedIpv4(uint32_t ip) {
  return std::to_string(ip >> 24) + "." + std::to_string((ip >> 16) & 255) + "." + std::to_string((ip >> 8) & 255) +
         "." + std::to_string(ip & 255);
}

uint32_t LocalAddressToward(uint32_t ip) {
  SocketGuard s{socket(AF_INET, SOCK_DGRAM, 0)};
  if (s.fd < 0) return 0;
  int on = 1;
  // Without this option the system refuses to connect to a broadcast address.
  setsockopt(s.fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  // Connecting a datagram socket sends nothing; it only picks the route.
  sockaddr_in to = ToSockaddr({ip, 9});
  if (connect(s.fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) return 0;
  sockaddr_in local{};
  socklen_t len = sizeof local;
  if (getsockname(s.fd, reinterpret_cast<sockaddr*>(&local), &len) != 0) return 0;
  return ntohl(local.sin_addr.s_addr);
}

std::string FirstInterfaceIpv4() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return "";
  std::string found;
  for (ifaddrs* i = list; i != nullptr && found.empty(); i = i->ifa_next) {
    if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET) continue;
    // Interfaces that are down and the loopback are passed over; if nothing else has an IPv4
    // address the result is empty.
    if ((i->ifa_flags & IFF_UP) == 0 || (i->ifa_flags & IFF_LOOPBACK) != 0) continue;
    found = DottedIpv4(ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr));
  }
  freeifaddrs(list);
  return found;
}

// Blocks the caller for up to about waitMs, ending early at maxReplies or, with firstOnly, at the
// first accepted reply. A waitMs of 0 sends nothing.
std::vector<RDatagram> AskByDatagram(NetAddress to, std::span<const uint8_t> request, int waitMs, bool firstOnly,
                                     size_t maxReply, size_t maxReplies) {
  std::vector<RDatagram> replies;
  SocketGuard s{socket(AF_INET, SOCK_DGRAM, 0)};
  if (s.fd < 0) return replies;
  int on = 1;
  setsockopt(s.fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  // Bound to the interface toward the target, so that asking a host on the
  // loopback listens on the loopback only.
  sockaddr_in local = ToSockaddr({LocalAddressToward(to.Ip), 0});
  // With no route, or when that address cannot be bound, it listens on all interfaces instead.
  if (local.sin_addr.s_addr == 0 || bind(s.fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    local = ToSockaddr({0, 0});
    if (bind(s.fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) return replies;
  }
  const sockaddr_in dest = ToSockaddr(to);
  using Clock = std::chrono::steady_clock;
  // A steady clock keeps the window the same length when the wall clock is set.
  const auto start = Clock::now();
  const auto end = start + std::chrono::milliseconds(waitMs);
  // Datagrams may be lost: ask again a few times within the window.
  const auto resend = std::chrono::milliseconds(waitMs / 3 > 0 ? waitMs / 3 : 1);
  auto nextSend = start;
  // The spare byte reveals oversized datagrams, which would otherwise be cut to maxReply and look
  // valid.
  std::vector<uint8_t> buffer(maxReply + 1);
  while (Clock::now() < end && replies.size() < maxReplies) {
    if (Clock::now() >= nextSend) {
      sendto(s.fd, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&dest), sizeof dest);
      nextSend += resend;
    }
    // Waits no longer than the next send or the end, whichever is sooner; a timeout goes back to
    // the loop's tests.
    const auto until = std::min(end, nextSend);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    pollfd p{s.fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left > 0 ? left : 0)) <= 0) continue;
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t n = recvfrom(s.fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
    // A datagram longer than any reply is no reply.
    if (n <= 0 || static_cast<size_t>(n) > maxReply) continue;
    // Replies are not merged by sender, so a host that answers a repeated request appears again.
    replies.push_back({{ntohl(from.sin_addr.s_addr), ntohs(from.sin_port)}, {buffer.begin(), buffer.begin() + n}});
    if (firstOnly) break;
  }
  return replies;
}

}  // namespace vorlan
