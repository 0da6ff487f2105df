#pragma once
// IPv4 addresses, name resolution, the machine's own address and the
// datagrams that find sessions on the local network.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vorlan {

// An IPv4 address in host byte order and a port.
struct NetAddress {
  uint32_t Ip = 0;
  uint16_t Port = 0;
  bool operator==(const NetAddress&) const = default;
};

inline constexpr uint32_t kLoopbackIp = 0x7F000001;
inline constexpr uint32_t kBroadcastIp = 0xFFFFFFFF;

// A dotted address or a host name; false when it does not resolve to an
// IPv4 address.
bool ResolveIpv4(const std::string& name, uint32_t& ip);
std::string DottedIpv4(uint32_t ip);
// The address of this machine's interface that traffic to `ip` leaves
// from (127.0.0.1 toward the loopback); 0 when there is no route.
uint32_t LocalAddressToward(uint32_t ip);
// The first IPv4 address of an interface that is up and not the loopback;
// "" when there is none.
std::string FirstInterfaceIpv4();

struct RDatagram {
  NetAddress From;
  std::vector<uint8_t> Bytes;
};

// Sends `request` to `to` (a broadcast address is allowed) a few times
// over `waitMs` milliseconds and returns the replies that arrive meanwhile,
// each at most `maxReply` bytes and at most `maxReplies` of them; with
// `firstOnly` it returns at the first reply. Nothing on any failure.
std::vector<RDatagram> AskByDatagram(NetAddress to, std::span<const uint8_t> request, int waitMs, bool firstOnly,
                                     size_t maxReply, size_t maxReplies);

}  // namespace vorlan
